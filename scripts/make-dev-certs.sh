#!/usr/bin/env bash
# Makes a local CA and a server certificate for the dev server's loopback names.
# Keys stay on this machine (the folder is ignored by git); an existing set is kept while valid.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/make-dev-certs.sh
  Makes the dev server's local CA and certificate in $ONDEL_DEV_CERT_DIR (default .devcerts/); keeps a valid set.
USAGE
  exit 0
fi
source "$(dirname "$0")/env.sh"
mkdir -p "$cert_dir"
chmod 700 "$cert_dir"
cd "$cert_dir"

if [ -f ca.crt ] && [ -f server.crt ] && [ -f server.key ] \
   && openssl x509 -checkend 86400 -noout -in server.crt >/dev/null 2>&1 \
   && openssl verify -CAfile ca.crt server.crt >/dev/null 2>&1; then
  exit 0
fi

umask 077
openssl req -x509 -newkey rsa:2048 -nodes -days 825 -sha256 \
  -keyout ca.key -out ca.crt -subj "/CN=Ondel Dev Local CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr \
  -subj "/CN=trade.ondel.localhost" 2>/dev/null
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,DNS:ondel.localhost,DNS:*.ondel.localhost,DNS:trade.ondel.localhost,DNS:feed.ondel.localhost,DNS:gateway.ondel.localhost,DNS:feed.trade.ondel.localhost,IP:127.0.0.1,IP:::1
EXT
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 398 -sha256 \
  -extfile server.ext -out server.crt 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 644 ca.crt server.crt
echo "dev certificates made in $cert_dir"
