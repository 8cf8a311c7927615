#!/usr/bin/env bash
# Starts the local dev server as scripts/run.sh does: makes the accounts seed once, prints the dev account, the
# server to pick on the sign-in card and the server's address, then runs the given command (the terminal, for
# run.sh) and stops the server when it ends; without a command it serves until stopped.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/dev-server.sh [COMMAND [ARG...]]
  Starts the built dev server (build it first: scripts/run.sh does) on its accounts seed, prints the dev account
  and the server's address, and runs COMMAND while it serves (without one: until Ctrl-C).
  ONDEL_DEV_SEED: the accounts seed file; ONDEL_DEV_PORT: the server's port (default 8443, the terminal's default;
  0 picks a free one).
USAGE
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"

# The dev broker's accounts come from a seed file: ONDEL_DEV_SEED, or one made here once with a
# random password, readable only by you (the password is never printed). It holds two accounts of one client,
# so that an in-place account switch can be tried; a seed made here before with one account gets the second,
# under the same password.
seed=${ONDEL_DEV_SEED:-$build_dir/dev-seed.json}
old_seed='^{"accounts":\[{"accountNumber":"1001","password":"[^"]*","accountMode":"DEMO","fullName":"Dev Trader","balance":10000}\]}$'
if [ ! -f "$seed" ] || { [ -z "${ONDEL_DEV_SEED:-}" ] && grep -q "$old_seed" "$seed"; }; then
  (umask 077
   password=$( { [ -f "$seed" ] && sed -n 's/.*"password":"\([^"]*\)".*/\1/p' "$seed" | head -n 1; } || true)
   [ -n "$password" ] || password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
   # One account a line: the lines below read the first one.
   printf '{"accounts":[\n{"accountNumber":"1001","password":"%s","accountMode":"DEMO","fullName":"Dev Trader","owner":"dev-client","balance":10000},\n{"accountNumber":"1002","password":"%s","accountMode":"DEMO","fullName":"Dev Trader","owner":"dev-client","balance":2500}\n]}\n' \
     "$password" "$password" > "$seed.new" && mv "$seed.new" "$seed")
fi
account=$(sed -n 's/.*"accountNumber":"\([^"]*\)".*/\1/p' "$seed" | head -n 1)
mode=$(sed -n 's/.*"accountMode":"\([^"]*\)".*/\1/p' "$seed" | head -n 1 | tr '[:lower:]' '[:upper:]')
# The sign-in card offers a Live and a Demo server; the account signs in only on its own kind.
if [ "$mode" = "LIVE" ]; then server_kind=Live; else server_kind=Demo; fi
echo "dev account: ${account:-see the seed file} on the $server_kind server: pick the server whose name ends in \"$server_kind\" on the sign-in card" \
  "(its password is in $seed, readable only by you)"
# The other accounts of the first one's client ("owner"), if the seed has any.
owner=$(sed -n 's/.*"owner":"\([^"]*\)".*/\1/p' "$seed" | head -n 1)
linked=""
if [ -n "$owner" ]; then
  linked=$(grep -F "\"owner\":\"$owner\"" "$seed" | sed -n 's/.*"accountNumber":"\([^"]*\)".*/\1/p' | grep -vxF "$account" | head -n 1 || true)
fi
if [ -n "$linked" ]; then
  echo "to switch in place once signed in: open the account menu in the top bar, choose \"Switch account…\", pick $linked" \
    "under \"SWITCH TO\" and sign in with the same password"
fi

port=${ONDEL_DEV_PORT:-8443}
port_file=$(mktemp)
"$build_dir/tools/devserver/ondel-devserver" --port "$port" --port-file "$port_file" --seed "$seed" &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$port_file"' EXIT
trap 'exit 143' TERM INT
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "the dev server did not start (is port $port in use? set ONDEL_DEV_PORT)" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$port_file" ]; then
  echo "the dev server did not report its port within 10 s" >&2
  exit 1
fi
port=$(cat "$port_file")
host="trade.ondel.localhost:$port"
if [ "$port" = 8443 ]; then
  echo "dev server: https://$host (the terminal's default server)"
else
  echo "dev server: https://$host (type $host as the server address on the sign-in card)"
fi
if [ $# -gt 0 ]; then
  "$@"
else
  wait "$server"
fi
