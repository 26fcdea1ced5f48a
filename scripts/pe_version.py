#!/usr/bin/env python3
"""Checks that a Windows program's version resource carries VERSION (e.g. 3.5):
the fixed file and product versions (3.5.0.0) and the FileVersion and
ProductVersion texts. Usage: pe_version.py PROGRAM.exe VERSION"""
import re
import struct
import sys

path, version = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
numbers = [int(n) for n in version.split(".")] + [0] * 4
expected = tuple(numbers[:4])
problems = []

# VS_FIXEDFILEINFO: signature, structure version, then the file and product
# versions, each as two DWORDs (major << 16 | minor, build << 16 | revision).
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    problems.append("no version resource")
else:
    fields = struct.unpack_from("<6I", data, at)
    for name, ms, ls in (("file", fields[2], fields[3]), ("product", fields[4], fields[5])):
        found = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if found != expected:
            problems.append(f"{name} version {found}, expected {expected}")

# The texts: a key in UTF-16, padding to a 4-byte boundary, its value.
for key in ("FileVersion", "ProductVersion"):
    match = re.search(re.escape(key.encode("utf-16-le")) + rb"\0\0(?:\0\0)?((?:[^\0]\0)+)", data)
    value = match.group(1).decode("utf-16-le") if match else None
    if value is None or not (value == version or value.startswith(version + ".")):
        problems.append(f"{key} text {value!r}, expected {version}")

for problem in problems:
    print(f"{path}: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
