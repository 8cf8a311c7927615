#!/usr/bin/env bash
# Installs what is missing, builds, starts the local dev server and runs the terminal against it.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/run.sh
  Installs what is missing (sudo), builds, starts the dev server and runs the terminal against it.
  ONDEL_DEV_SEED: the accounts seed file; ONDEL_DEV_PORT: the server's port (default: any free one).
USAGE
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/env.sh"
"$here/build.sh"

# The dev broker's accounts come from a seed file: ONDEL_DEV_SEED, or one made here once with a
# random password, readable only by you (the password is never printed).
seed=${ONDEL_DEV_SEED:-$build_dir/dev-seed.json}
if [ ! -f "$seed" ]; then
  (umask 077; password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
   printf '{"accounts":[{"accountNumber":"1001","password":"%s","accountMode":"DEMO","fullName":"Dev Trader"}]}\n' \
     "$password" > "$seed")
fi
echo "dev accounts: $seed"

port_file=$(mktemp)
"$build_dir/tools/devserver/ondel-devserver" --port "${ONDEL_DEV_PORT:-0}" --port-file "$port_file" --seed "$seed" &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$port_file"' EXIT
for _ in $(seq 1 100); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")
echo "dev server: https://trade.ondel.localhost:$port"
curl -sS --cacert "$SSL_CERT_FILE" "https://trade.ondel.localhost:$port/api/health"; echo
"$build_dir/src/app/ondel-terminal" --identity
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display: the terminal's window needs one (run this in a desktop session, or under xvfb-run)"
  exit 0
fi
# The terminal runs until its window is closed; the dev server stops with it.
"$build_dir/src/app/ondel-terminal"
