#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the dev server need, and makes the
# dev certificates. Safe to run again.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/setup.sh
  Installs the Debian packages (through sudo unless root), adds myhostname to /etc/nsswitch.conf
  so that names under .localhost resolve to loopback, and makes the dev certificates.
USAGE
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

packages=(
  cmake ninja-build g++ ccache pkg-config clang libclang-rt-14-dev lld
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-websockets-dev qt6-svg-dev qt6-multimedia-dev qt6-httpserver-dev
  qcoro-qt6-dev libsecret-1-dev libzip-dev libcurl4-openssl-dev libpsl-dev libqrencode-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  xvfb xauth gnome-keyring dbus libnss-myhostname openssl curl python3 universal-ctags
  libreoffice-calc-nogui
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# Names under .localhost resolve to loopback through myhostname.
if ! grep -qE '^hosts:.*myhostname' /etc/nsswitch.conf; then
  "${sudo_cmd[@]}" sed -i -E 's/^(hosts:[[:space:]]+files)/\1 myhostname/' /etc/nsswitch.conf
fi

"$here/make-dev-certs.sh"
