#!/usr/bin/env python3
"""THIRD-PARTY-NOTICES.txt against the linker's maps of the programs: every library that a static
link took code from (outside the build tree) is named on a "Files:" line of the notices, and the
file has Windows line ends.
usage: notices_test.py <THIRD-PARTY-NOTICES.txt> <build dir> <program.map>..."""
import os
import re
import sys

notices_path, build, maps = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3:]
data = open(notices_path, "rb").read()
failures = []
if re.search(rb"(?<!\r)\n", data):
    failures.append("THIRD-PARTY-NOTICES.txt has a line end that is not CR LF")
named = set()
for line in data.decode("utf-8").splitlines():
    if line.startswith("Files: "):
        named.update(line[len("Files: "):].split())

# "LOAD <object>" for objects given to the linker, "<archive>(<member>)" for archive members taken.
member = re.compile(r"^(/\S+\.a)\((\S+)\)")
loaded = re.compile(r"^LOAD (/\S+\.o)$")
linked = {}
for path in maps:
    if not os.path.exists(path):
        failures.append(f"no link map {path}")
        continue
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        m = member.match(line) or loaded.match(line)
        if not m:
            continue
        library = os.path.realpath(m.group(1))
        if library.startswith(build + os.sep):
            continue  # our own code
        name = os.path.basename(library)
        if m.re is member:
            # A member of an import library only names a function of a Windows DLL: libkernel32s00019.o.
            stem = name[: -len(".a")]
            if re.fullmatch(re.escape(stem) + r"(_def)?(s\d+|h|t)\.o", m.group(2)):
                continue
        linked.setdefault(name, set()).add(os.path.basename(path))

if not linked:
    failures.append("the maps name no library at all: not the linker's maps?")
for name, programs in sorted(linked.items()):
    if name.endswith(".dll.a"):
        # An import library: the program would need that DLL beside it.
        failures.append(f"{name} is linked into {', '.join(sorted(programs))}: the program needs "
                        f"its DLL, it is not self-contained (a stale CMake cache picking it?)")
    elif name not in named:
        failures.append(f"{name} is linked into {', '.join(sorted(programs))} but has no notice")
for failure in failures:
    print("FAIL:", failure)
print("linked:", " ".join(sorted(linked)))
sys.exit(1 if failures else 0)
