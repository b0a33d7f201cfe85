#!/usr/bin/env python3
"""The protections a Windows loader gives a program only when its PE header asks for them, and a
header that is the same in every build: ASLR (DYNAMIC_BASE, with the relocations it needs, and
HIGH_ENTROPY_VA for 64-bit addresses), DEP (NX_COMPAT), and no link time stamp.
usage: pe_headers_test.py <program.exe>..."""
import struct
import sys

DYNAMIC_BASE, NX_COMPAT, HIGH_ENTROPY_VA = 0x0040, 0x0100, 0x0020
failures = []
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        failures.append(f"{path}: not a Windows executable")
        continue
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe : pe + 4] != b"PE\0\0":
        failures.append(f"{path}: no PE signature")
        continue
    machine, _, stamp = struct.unpack_from("<HHI", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if machine != 0x8664 or magic != 0x20B:
        failures.append(f"{path}: not a PE32+ x86-64 program")
        continue
    characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    # Data directory 5, the base relocations: without them DYNAMIC_BASE cannot move the image.
    relocations_size = struct.unpack_from("<I", data, optional + 112 + 5 * 8 + 4)[0]
    for flag, name in ((DYNAMIC_BASE, "DYNAMIC_BASE"), (NX_COMPAT, "NX_COMPAT"),
                       (HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA")):
        if not characteristics & flag:
            failures.append(f"{path}: no {name}")
    if relocations_size == 0:
        failures.append(f"{path}: DYNAMIC_BASE without relocations")
    if stamp != 0:
        failures.append(f"{path}: a link time stamp ({stamp}), which differs in each build")
    print(f"{path}: DllCharacteristics 0x{characteristics:04x}, relocations {relocations_size} "
          f"bytes, time stamp {stamp}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
