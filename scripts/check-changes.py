#!/usr/bin/env python3
"""Checks what the compiler cannot show about the change table.

Every write names its row (api::Write) and cannot compile without one, and the client sends it only to the method
and path its row builds (api::WriteRoute). What is left: every row of
src/shared/api/Changes.cpp is named by some write in src/ (a row no call sends is a stale row), and the tests'
own writes by method and path (RawWrites, ApiClient's *RawAsync) are reached from nowhere in src/ but ApiClient.
"""
import pathlib
import re
import sys

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print(__doc__.strip())
    print("usage: scripts/check-changes.py")
    sys.exit(0)

root = pathlib.Path(__file__).resolve().parent.parent
table = root / "src/shared/api/Changes.cpp"
rows = re.findall(r'\{C::(\w+), "\w+", "[A-Z*]+", "[^"]+"', table.read_text())
# Rows that no product write sends: the dev server's controls are the tests' and the run script's.
not_sent = {"DevServerControl"}
raw_home = {root / "src/shared/api/ApiClient.h", root / "src/shared/api/ApiClient.cpp"}

named = set()
problems = []
for f in sorted(root.glob("src/**/*")):
    if f.suffix not in (".cpp", ".h") or f in (table, root / "src/shared/api/Changes.h"):
        continue
    text = f.read_text()
    named.update(re.findall(r'\b(?:Change|C)::(\w+)\b', text))
    if f not in raw_home:
        for m in re.finditer(r'\b(RawWrites|SendRawAsync|SendTextRawAsync|PostMultipartRawAsync)\b', text):
            line = text.count("\n", 0, m.start()) + 1
            problems.append(f"{f.relative_to(root)}:{line}: {m.group(1)} is the tests' write by method and path")

for name in rows:
    if name not in named and name not in not_sent:
        problems.append(f"src/shared/api/Changes.cpp: row {name} is sent by no write in src/")

if problems:
    print("check-changes:")
    for p in problems:
        print("  " + p)
    sys.exit(1)
print(f"check-changes: {len(rows)} rows, each sent by a write in src/")
