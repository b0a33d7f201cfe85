#!/usr/bin/python3
"""What wixl leaves undone in the installer it built, through libmsi: the database's code page
(Arabic, 1256, which has every Persian letter of the shortcut's name) and the shortcut's Persian
name, which wixl drops; and a summary that is the same in every build: the package code derived
from what went into the package, the times from SOURCE_DATE_EPOCH, the template's language.
Debian's python3 with python3-gi and gir1.2-libmsi-1.0.
usage: msi-finish.py <file.msi> <shortcut name> <seconds since 1970> <digest of the inputs>"""
import os
import sys
import tempfile
import uuid

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

path, shortcut_name, epoch, digest = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

# Another package, another code; the same inputs, the same code.
package_code = "{%s}" % str(uuid.uuid5(uuid.NAMESPACE_URL, "depositor-check-msi:" + digest)).upper()

db = Libmsi.Database.new(path, Libmsi.DbFlags.TRANSACT, None)
with tempfile.TemporaryDirectory() as folder:
    idt = os.path.join(folder, "_ForceCodepage.idt")
    with open(idt, "wb") as f:
        f.write(b"\r\n\r\n1256\t_ForceCodepage\r\n")
    db.import_(idt)
query = Libmsi.Query.new(db, "UPDATE `Shortcut` SET `Name` = ? WHERE `Shortcut` = 'StartMenuShortcut'")
record = Libmsi.Record.new(1)
record.set_string(1, shortcut_name)
query.execute(record)
query.close()

summary = Libmsi.SummaryInfo.new(db, 20)
filetime = (epoch + 11644473600) * 10_000_000  # 100 ns since 1601
summary.set_string(Libmsi.Property.UUID, package_code)
summary.set_filetime(Libmsi.Property.CREATED_TM, filetime)
summary.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime)
summary.set_string(Libmsi.Property.TEMPLATE, "x64;1065")
summary.persist()
db.commit()
