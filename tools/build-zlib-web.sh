#!/usr/bin/env bash
# Builds zlib for the browser with emscripten, from Debian's source package, for size
# (-Oz: the page compresses a recording once a game and inflates one to watch it), and
# keeps the result: later runs reuse it while the package version, the compiler and the
# flags stay the same.
#   tools/build-zlib-web.sh [PREFIX]   (default: build/deps/zlib-web-FLAGS, so builds of
#   trees with other flags sharing build/deps keep theirs)
# Prints the prefix (include/, lib/libz.a) on standard output.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
flags=-Oz
prefix=${1:-$root/build/deps/zlib-web$flags}
sources=/etc/apt/sources.list.d/debian.sources
apt=(apt-get -o DPkg::Lock::Timeout=900)

if ! apt-cache showsrc zlib >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "build-zlib-web.sh: source packages are not enabled; as root run:" >&2
    echo "  sed -i 's/^Types: deb\$/Types: deb deb-src/' $sources && apt-get update" >&2
    exit 1
  fi
  if [ -f "$sources" ] && grep -q '^Types: deb$' "$sources"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  fi
  "${apt[@]}" update -qq >&2
fi
version=$(apt-cache showsrc zlib | sed -n 's/^Version: //p' | sort -V | tail -n 1)
compiler=$(emcc --version | head -n 1)
stamp="zlib $version; $compiler; $flags"
if [ -f "$prefix/lib/libz.a" ] && [ "$(cat "$prefix/stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$root/build/deps"
work=$(mktemp -d "$root/build/deps/zlib-src.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && "${apt[@]}" source -qq "zlib=$version" >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
[ -n "$src" ] || { echo "build-zlib-web.sh: apt-get source left no source tree" >&2; exit 1; }

# The library's own sources only (no gz file layer: the game compresses in memory).
objs=()
for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
  emcc $flags -c "$src/$f.c" -o "$work/$f.o" >&2
  objs+=("$work/$f.o")
done
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include"
emar rcs "$prefix/lib/libz.a" "${objs[@]}"
cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
echo "$stamp" >"$prefix/stamp"
echo "$prefix"
