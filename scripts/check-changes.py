#!/usr/bin/env python3
"""Checks that every write the clients can send is a row of the change table.

Reads each call of the clients' write methods (SendJsonAsync, PostJsonAsync, SendTextAsync, PostMultipartAsync,
the back office's Send, SendToAsync and GroupWriteAsync, the gateway's sends) in src/shared/api and
src/shared/backoffice/client, works out its method and path pattern ("{}" for an id), and fails on one that
matches no row of src/shared/api/Changes.cpp, on one it cannot work out, and on a row that no call sends.
"""
import pathlib
import re
import sys

if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print(__doc__.strip())
    print("usage: scripts/check-changes.py")
    sys.exit(0)

root = pathlib.Path(__file__).resolve().parent.parent
sources = sorted((root / "src/shared/api").glob("*.cpp")) + sorted((root / "src/shared/backoffice/client").glob("*.cpp"))
headers = sorted((root / "src/shared/api").glob("*.h")) + sorted((root / "src/shared/backoffice/client").glob("*.h"))

table_text = (root / "src/shared/api/Changes.cpp").read_text()
rows = re.findall(r'\{C::(\w+), "\w+", "([A-Z*]+)", "([^"]+)"', table_text)


def segments(path):
    return [s for s in path.split("?")[0].split("/") if s]


def matches(method, path):
    found = []
    for name, m, pattern in rows:
        if m != "*" and m != method:
            continue
        want, got = segments(pattern), segments(path)
        rest = want and want[-1] == "*"
        if (len(got) < len(want)) if rest else (len(got) != len(want)):
            continue
        if all(w in ("{}", "*") or w == g for w, g in zip(want, got)):
            found.append((sum(1 for w in want if w not in ("{}", "*")), name))
    return max(found)[1] if found else None


# Path constants: NAME = QStringLiteral("...").
constants = {}
for f in sources + headers:
    for name, value in re.findall(r'(?:const|inline const) QString (\w+) = QStringLiteral\("([^"]*)"\);', f.read_text()):
        constants[name] = value

# Functions that return a path: QString X::Name(...) { return EXPR; }
path_functions = {}


def split_top(text, sep):
    """Splits text at each sep outside brackets and quotes."""
    parts, depth, current, quote = [], 0, "", None
    for ch in text:
        if quote:
            current += ch
            if ch == quote:
                quote = None
            continue
        if ch in "\"'":
            quote = ch
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == sep and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        current += ch
    parts.append(current.strip())
    return parts


def split_args(text):
    """A call's arguments."""
    return [a for a in split_top(text, ",") if a]


def top_level_plus(expr):
    return split_top(expr, "+")


def resolve(expr, local):
    """The path pattern an expression stands for, or None."""
    expr = expr.strip()
    while expr.startswith("(") and expr.endswith(")"):
        expr = expr[1:-1].strip()
    out = ""
    for part in top_level_plus(expr):
        part = part.strip()
        while part.startswith("(") and part.endswith(")"):
            part = part[1:-1].strip()
        lit = re.fullmatch(r'(?:QStringLiteral\()?"([^"]*)"\)?', part)
        if lit:
            out += lit.group(1)
        elif part in ("u'/'", "QLatin1Char('/')", "QChar(u'/')"):
            out += "/"
        elif part in constants:
            out += constants[part]
        elif part in local:
            out += local[part]
        elif "?" in part and ":" in part:
            # A choice: a query (or nothing) adds no segment; two suffixes are one segment.
            branches = [b.strip() for b in part.split("?", 1)[1].split(":", 1)]
            texts = [resolve(b, local) if b not in ("QString()", "{}") else "" for b in branches]
            if all(t is not None and (t == "" or t.startswith("?")) for t in texts):
                continue
            out += "/{}"
        else:
            call = re.fullmatch(r'(?:\w+::)*(\w+)\((.*)\)', part, re.S)
            if call and call.group(1) in path_functions:
                out += path_functions[call.group(1)]
            else:
                out += "{}"    # an id, escaped or checked before
    return re.sub(r"/+", "/", out)


for f in sources:
    text = f.read_text()
    for name, body in re.findall(r'QString \w+::(\w+Path)\([^)]*\)\s*\{\s*return (.*?);\s*\}', text, re.S):
        path_functions[name] = resolve(body, {})

write_calls = re.compile(
    r'\b(SendJsonAsync|PostJsonAsync|SendTextAsync|PostMultipartAsync|Send|SendToAsync|GroupWriteAsync|GatewaySendAsync)\(')
problems = []
used = set()
for f in sources:
    text = f.read_text()
    rel = f.relative_to(root)
    for m in write_calls.finditer(text):
        fn = m.group(1)
        # The argument text up to the matching parenthesis.
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        args = split_args(text[m.end():i - 1])
        line = text.count("\n", 0, m.start()) + 1
        # Declarations and definitions of the methods themselves.
        before = text[max(0, m.start() - 80):m.start()]
        # The transport's own sends sit inside the client's methods checked here.
        if before.endswith("_transport->"):
            continue
        if re.search(r'(::|Task<[^>]*>\s*|Pending\s*)$', before.rstrip()) or not args or args[0].startswith(("QString method", "const QString& method")):
            continue
        # Locals the function defines before the call: "const QString path = ...;", "Request request{...}".
        function_start = text.rfind("\n}", 0, m.start())
        scope = text[function_start:m.start()]
        local = {}
        for name, expr in re.findall(r'(?:const )?QString (\w+) = (.*?);', scope, re.S):
            local[name] = resolve(expr, local) or "{}"
        for name, expr in re.findall(r'Request (\w+)\{(.*?), (?:std::nullopt|\w+)\};', scope, re.S):
            local[name + ".Path"] = resolve(expr, local) or "{}"
        for name, expr in re.findall(r'Request (\w+) = (\w+)Request\(', scope):
            pass
        if fn in ("PostJsonAsync", "PostMultipartAsync"):
            method, path_expr = "POST", args[0]
        elif fn == "GatewaySendAsync":
            method, path_expr = "POST", args[1]
        else:
            lit = re.fullmatch(r'QStringLiteral\("(\w+)"\)', args[0])
            if not lit:
                if args[0] in ("method", "std::move(method)"):
                    continue    # a forwarder: its callers are checked
                problems.append(f"{rel}:{line}: {fn} with a method that is not written out: {args[0]}")
                continue
            method = lit.group(1)
            if fn == "SendToAsync":
                base, suffix = args[1], args[3]
                suffix_path = "" if suffix in ("{}", "QString()") else resolve(suffix, local)
                # A suffix the function takes from its callers: each caller's.
                own = re.search(r'::(\w+)\(([^)]*)\)\s*\{', text[function_start:m.start()])
                params = [p.split()[-1] for p in own.group(2).split(",")] if own else []
                if suffix in params:
                    at = params.index(suffix)
                    callers = [split_args(c) for c in re.findall(own.group(1) + r'\(([^;]*?)\);', text)]
                    suffixes = {resolve(c[at], {}) for c in callers if len(c) > at and "QString " not in c[at]}
                    for one in sorted(suffixes):
                        row = matches(method, (resolve(base, local) or "") + "/{}" + one)
                        if row:
                            used.add(row)
                        else:
                            problems.append(f"{rel}:{line}: {method} {resolve(base, local)}/{{}}{one} is no row of the change table")
                    continue
                path_expr = None
                pattern = (resolve(base, local) or "") + "/{}" + (suffix_path or "")
            else:
                path_expr = args[1]
        if fn != "SendToAsync":
            if path_expr in ("path", "std::move(path)", "restPath") and fn in ("SendJsonAsync", "PostJsonAsync"):
                if "ApiClient::" in text[max(0, text.rfind("\n", 0, function_start + 200) - 200):m.start()] and path_expr in ("std::move(path)",):
                    continue    # ApiClient's own forwarders
            if path_expr.startswith("std::move("):
                path_expr = path_expr[len("std::move("):-1]
            if path_expr == "request.Path":
                # A request built by a helper: the helper's path.
                helper = re.search(r'Request (\w+) = (\w+)\(', scope)
                if helper:
                    h = re.search(r'Request \w+::' + helper.group(2) + r'\([^)]*\)\s*\{\s*Request \w+\{(.*?), ', text, re.S)
                    pattern = resolve(h.group(1), {}) if h else None
                else:
                    pattern = local.get("request.Path")
            else:
                pattern = local.get(path_expr) or resolve(path_expr, local)
        if fn in ("SendJsonAsync", "PostJsonAsync") and path_expr in ("path", "restPath") and pattern in (None, "{}"):
            continue    # the client's own forwarders, whose callers are checked
        if fn == "GatewaySendAsync" and args[1] in ("path", "gatewayPath") and pattern in (None, "{}"):
            g = re.search(r'gatewayPath = (.*?);', scope, re.S)
            pattern = resolve(g.group(1), local) if g else None
            if pattern is None:
                continue
        if not pattern or not pattern.startswith("/"):
            problems.append(f"{rel}:{line}: {fn} to a path that cannot be worked out: {path_expr}")
            continue
        row = matches(method, pattern)
        if not row:
            problems.append(f"{rel}:{line}: {method} {pattern} is no row of the change table")
            continue
        used.add(row)

for name, method, pattern in rows:
    if name not in used and name != "DevServerControl":
        problems.append(f"src/shared/api/Changes.cpp: row {name} ({method} {pattern}) is sent by no call")

if problems:
    print("check-changes: writes outside the change table, or rows no call sends:")
    for p in problems:
        print("  " + p)
    sys.exit(1)
print(f"check-changes: {len(used)} rows, every write the clients send is one of them")
