#!/usr/bin/env bash
# Builds Mbed TLS's crypto library for the browser with emscripten, from Debian's source
# package, with tools/mbedtls-web-config.h as its config.h (only the modules the game
# uses), and keeps the result: later runs reuse it while the package version, the
# compiler and the config stay the same.
#   tools/build-mbedtls-web.sh [PREFIX]   (default: build/deps/mbedtls-web-CONFIG, CONFIG
#   the config's hash, so builds of older and newer trees sharing build/deps keep theirs)
# Prints the prefix (include/, lib/libmbedcrypto.a) on standard output.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
config=$root/tools/mbedtls-web-config.h
config_id=$(sha256sum "$config" | cut -c1-12)
prefix=${1:-$root/build/deps/mbedtls-web-$config_id}
sources=/etc/apt/sources.list.d/debian.sources
apt=(apt-get -o DPkg::Lock::Timeout=900)

# The source package's version decides whether the cached build still fits; the source
# lists must know source packages before apt can tell.
if ! apt-cache showsrc mbedtls >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "build-mbedtls-web.sh: source packages are not enabled; as root run:" >&2
    echo "  sed -i 's/^Types: deb\$/Types: deb deb-src/' $sources && apt-get update" >&2
    exit 1
  fi
  if [ -f "$sources" ] && grep -q '^Types: deb$' "$sources"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  fi
  "${apt[@]}" update -qq >&2
fi
version=$(apt-cache showsrc mbedtls | sed -n 's/^Version: //p' | sort -V | tail -n 1)
compiler=$(emcc --version | head -n 1)
stamp="mbedtls $version; $compiler; config $config_id"
if [ -f "$prefix/lib/libmbedcrypto.a" ] && [ "$(cat "$prefix/stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$root/build/deps/mbedtls-src.XXXXXX" 2>/dev/null ||
       { mkdir -p "$root/build/deps" && mktemp -d "$root/build/deps/mbedtls-src.XXXXXX"; })
trap 'rm -rf "$work"' EXIT
(cd "$work" && "${apt[@]}" source -qq "mbedtls=$version" >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'mbedtls-*' | head -n 1)
[ -n "$src" ] || { echo "build-mbedtls-web.sh: apt-get source left no source tree" >&2; exit 1; }
cp "$config" "$src/include/mbedtls/config.h"

# Only the crypto library: no programs, no tests, no TLS or X.509 layers.
emcmake cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF -DMBEDTLS_FATAL_WARNINGS=OFF \
  -DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON >&2
cmake --build "$work/build" -j "$(nproc)" --target mbedcrypto >&2

rm -rf "$prefix"
mkdir -p "$prefix/lib"
cp -r "$src/include" "$prefix/include"
cp "$(find "$work/build" -name libmbedcrypto.a | head -n 1)" "$prefix/lib/"
echo "$stamp" >"$prefix/stamp"
echo "$prefix"
