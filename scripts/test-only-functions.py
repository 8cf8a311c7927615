#!/usr/bin/env python3
"""Lists the functions of src/ that only tests call, and fails on any that the allow-list does not name.

A function is known by its class (or namespace) and name; overloads count as one; overrides (reached through
their base), QML singleton factories (the engine calls them) and constructors are left out. Its callers are the
places where its name appears as a word outside the lines that declare or define a function of that name. Product
callers are in src/ and tools/ (C++, QML, JavaScript); test callers in tests/, bench/ and fuzz/. Where several classes share a name, a use counts for a
class only in a file that includes (directly or not) the class's header, or is its own file. Needs
universal-ctags and python3; runs in a few seconds.
"""
import argparse
import os
import re
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCT = ("src", "tools")
TESTS = ("tests", "bench", "fuzz")
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc", ".qml", ".js", ".mjs")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
LINE_COMMENT = re.compile(r"//[^\n]*")


_SOURCES = {}


def declaration_tail(rel, line, name):
    """The parameter list and what follows it up to the body or the semicolon, read from the file: ctags cuts
    its pattern short and a declaration may go on over several lines."""
    if rel not in _SOURCES:
        try:
            with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as fh:
                _SOURCES[rel] = strip_comments(fh.read()).split("\n")
        except OSError:
            _SOURCES[rel] = []
    text = "\n".join(_SOURCES[rel][max(line - 1, 0):line + 15])
    at = re.search(r"\b" + re.escape(name) + r"\s*\(", text)
    if not at:
        return ""
    depth, i = 0, at.end() - 1
    while i < len(text):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                break
        i += 1
    end = re.search(r"[;{]", text[i:])
    return text[at.end() - 1:i + (end.start() if end else 0)]


def ctags_functions():
    out = subprocess.run(
        ["ctags", "-R", "--languages=C++", "--kinds-C++=fp", "--fields=+nKZs", "--extras=-F", "-u", "-f", "-",
         os.path.join(ROOT, "src")],
        check=True, capture_output=True, text=True).stdout
    functions = defaultdict(set)   # (scope, name) -> {(file, line)}
    overrides = set()
    decl_lines = defaultdict(set)  # name -> {(file, line)}
    for row in out.splitlines():
        cols = row.split("\t")
        if len(cols) < 4:
            continue
        name, path = cols[0], os.path.relpath(cols[1], ROOT)
        fields = dict(c.split(":", 1) for c in cols[3:] if ":" in c)
        line = int(fields.get("line", "0"))
        scope = fields.get("scope", "")
        if ":" in scope:
            scope = scope.split(":", 1)[1]
        decl_lines[name].add((path, line))
        if name.startswith(("operator", "~")) or name == "main" or "__anon" in scope:
            continue
        if scope.split("::")[-1] == name:   # constructors
            continue
        tail = declaration_tail(path, line, name)
        if re.search(r"\b(override|final)\b", tail):   # reached through its base
            overrides.add((scope, name))
        if name == "create" and "QQmlEngine" in tail:   # a QML singleton's factory: the engine calls it
            overrides.add((scope, name))
        functions[(scope, name)].add((path, line))
    for key in overrides:
        functions.pop(key, None)
    return functions, decl_lines


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


class Includes:
    """The files each file includes, directly or not, as paths relative to the root."""

    def __init__(self):
        self._direct = {}
        self._closure = {}

    def direct(self, rel):
        if rel not in self._direct:
            found = []
            try:
                with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as fh:
                    text = fh.read()
            except OSError:
                text = ""
            here = os.path.dirname(rel)
            for inc in INCLUDE.findall(text):
                for base in (here, "src", "tests", ""):
                    cand = os.path.normpath(os.path.join(base, inc))
                    if os.path.isfile(os.path.join(ROOT, cand)):
                        found.append(cand)
                        break
            self._direct[rel] = found
        return self._direct[rel]

    def closure(self, rel):
        if rel not in self._closure:
            seen = set()
            stack = list(self.direct(rel))
            while stack:
                f = stack.pop()
                if f in seen:
                    continue
                seen.add(f)
                stack.extend(self.direct(f))
            self._closure[rel] = seen
        return self._closure[rel]


def strip_comments(text):
    # Keeps the line count so that line numbers still match ctags'.
    text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return LINE_COMMENT.sub("", text)


def word_uses(folders, wanted):
    uses = defaultdict(list)   # name -> [(file, line)]
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            for f in files:
                if not f.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(base, f)
                rel = os.path.relpath(path, ROOT)
                try:
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        text = strip_comments(fh.read())
                except OSError:
                    continue
                for n, line in enumerate(text.split("\n"), 1):
                    for w in set(WORD.findall(line)):
                        if w in wanted:
                            uses[w].append((rel, n))
    return uses


def read_allow_list(path):
    allowed = {}
    section = ""
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.strip()
            if line.startswith("## "):
                section = line[3:]
                continue
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition("#")
            allowed[name.strip()] = (section, reason.strip())
    return allowed


def folders_of(allowed):
    """Entries "folder PATH/" exempt a whole library whose callers are tests by design."""
    return tuple(key.split(None, 1)[1] for key in allowed if key.startswith("folder "))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--allow", default=os.path.join(ROOT, "scripts", "test-seams.txt"))
    parser.add_argument("--list", action="store_true", help="print every test-only function, allowed or not")
    args = parser.parse_args()

    functions, decl_lines = ctags_functions()
    names = {name for _, name in functions}
    product = word_uses(PRODUCT, names)
    tests = word_uses(TESTS, names)

    scopes_of = defaultdict(set)
    for scope, name in functions:
        scopes_of[name].add(scope)
    includes = Includes()

    def called(scope, name, uses):
        declared = decl_lines[name]
        homes = {path for path, _ in functions[(scope, name)]}
        for path, line in uses:
            if (path, line) in declared:
                continue
            # A name several classes share counts only where this class can be seen.
            if len(scopes_of[name]) == 1 or not path.endswith((".cpp", ".h", ".hpp", ".cc")):
                return True
            if path in homes or homes & includes.closure(path):
                return True
        return False

    test_only = {}
    for (scope, name), places in functions.items():
        if called(scope, name, product.get(name, ())):
            continue
        if not called(scope, name, tests.get(name, ())):
            continue
        key = f"{scope}::{name}" if scope else name
        test_only[key] = min(places)

    allowed = read_allow_list(args.allow)
    folders = folders_of(allowed)
    test_only = {k: v for k, v in test_only.items() if not v[0].startswith(folders)} if folders else test_only
    new = sorted(k for k in test_only if k not in allowed)
    stale = sorted(k for k in allowed if k not in test_only and not k.startswith("folder "))
    if args.list:
        for key in sorted(test_only):
            section, reason = allowed.get(key, ("NEW", ""))
            path, line = test_only[key]
            print(f"{key}\t{path}:{line}\t[{section}] {reason}")
    for key in stale:
        print(f"test-only check: {key} is called by the product now (or gone): drop it from {os.path.relpath(args.allow, ROOT)}")
    if new:
        print(f"test-only check: {len(new)} function(s) of src/ are called only by tests; wire them where they belong, "
              f"remove them, or name them in {os.path.relpath(args.allow, ROOT)} with the reason:")
        for key in new:
            path, line = test_only[key]
            print(f"  {key}  ({path}:{line})")
        return 1
    print(f"test-only check: {len(test_only)} test-only function(s), all on the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
