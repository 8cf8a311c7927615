#!/usr/bin/env bash
# Sourced by the other scripts: where things are, and the environment every build and run shares.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  cat <<'USAGE'
usage: source scripts/env.sh
  Not a command: sourced by the other scripts (and before a build by hand), it sets root, build_dir and cert_dir,
  the ccache settings that let fresh clones share the cache, and SSL_CERT_FILE for the dev server's CA.
USAGE
  [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ] && exit 0
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ONDEL_BUILD_DIR:-$root/build}
cert_dir=${ONDEL_DEV_CERT_DIR:-$root/.devcerts}
export ONDEL_DEV_CERT_DIR=$cert_dir
# ccache hits across fresh clones only with these two.
export CCACHE_BASEDIR=$(dirname "$root")
export CCACHE_NOHASHDIR=1
# Precompiled headers are cached only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# The client trusts the local dev CA through the standard variable (handed to libcurl and added to
# Qt's TLS defaults by the program); checks stay on.
export SSL_CERT_FILE=$cert_dir/ca.crt
