#!/usr/bin/env bash
# Writes src/app/startup-order.txt: the program's own functions that its start runs, on every thread, up to the
# first frame of the sign-in card. The terminal's link lays them out together (lld's symbol ordering), so the start
# touches a few hundred of the program's code pages instead of most of them. Run it after a change that moves the
# start's work a good deal; a stale list only costs memory, never correctness. Needs valgrind and xvfb-run.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/startup-order.sh [build folder]   (default: \$ONDEL_BUILD_DIR or build)"
  exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${ONDEL_BUILD_DIR:-$root/build}}
exe=$build/src/app/ondel-terminal
[ -x "$exe" ] || { echo "no $exe: build the terminal first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"
XDG_DATA_HOME=$work/home XDG_RUNTIME_DIR=$work/home ONDEL_EXIT_AFTER_START=1 QT_QUICK_BACKEND=software \
  xvfb-run -a valgrind --tool=callgrind --demangle=no --separate-threads=yes \
  --callgrind-out-file="$work/cg" "$exe" > "$work/run.log" 2>&1 || { cat "$work/run.log" >&2; exit 1; }
python3 - "$work" "$root/src/app/startup-order.txt" <<'PY'
import glob, re, sys
work, out = sys.argv[1], sys.argv[2]
order, seen = [], set()
for path in sorted(glob.glob(work + '/cg-*')):
    objects, functions, ob, cob = {}, {}, None, None
    for line in open(path, errors='replace'):
        m = re.match(r'^(c?ob)=\((\d+)\)(?: (.*))?', line)
        if m:
            if m.group(3):
                objects[m.group(2)] = m.group(3)
            if m.group(1) == 'ob':
                ob = objects.get(m.group(2))
            else:
                cob = objects.get(m.group(2))
            continue
        m = re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?', line)
        if m:
            if m.group(3):
                functions[m.group(2)] = m.group(3)
            name = functions.get(m.group(2))
            obj = ob if m.group(1) == 'fn' else cob
            if obj and obj.endswith('/ondel-terminal') and name and not name.startswith('0x') and name not in seen:
                seen.add(name)
                order.append(name)
with open(out, 'w') as f:
    f.write('# The functions the terminal runs from its start to the first frame, laid out together by its link.\n')
    f.write('# Written by scripts/startup-order.sh; a name no longer in the program is passed over.\n')
    f.write('\n'.join(order) + '\n')
print(f'{len(order)} functions -> {out}')
PY
