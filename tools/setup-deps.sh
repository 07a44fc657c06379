#!/usr/bin/env bash
# Installs the Debian packages Glyphery needs, when any are missing.
#   tools/setup-deps.sh play   what building and running the game needs
#   tools/setup-deps.sh test   that, plus what the test suites need (PostgreSQL)
#   tools/setup-deps.sh bench  that, plus the load tools of the benchmarks
#   tools/setup-deps.sh assets what remaking the shipped word list needs
#   tools/setup-deps.sh web    what the browser build and its tests need
# As root it runs apt-get itself; otherwise it prints the sudo line to run.
set -euo pipefail

mode=${1:-play}

build=(build-essential cmake pkg-config libssl-dev nlohmann-json3-dev libcurl4-openssl-dev
       zlib1g-dev libsqlite3-dev libpq-dev libboost1.81-dev libstb-dev libsdl2-dev libgles-dev libegl-dev
       ca-certificates)
# cpp-httplib: the HTTP client tests' loopback peers. nginx and systemd (for
# systemd-analyze): the score service's deployment tests, and nginx the benchmark's
# ceiling. clang-format and clang-tidy: tools/lint.sh.
testing=(libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev postgresql openssl xvfb xauth
         libgl1-mesa-dri libegl-mesa0 nginx systemd clang-format clang-tidy)
bench=(wrk)
# The browser build: emscripten, Mbed TLS from its source package (dpkg-dev unpacks it),
# GoogleTest's sources, fonttools to cut the page's font down, terser to compact its
# JavaScript, node for the tests and Chromium for the page's tests.
web=(emscripten node-acorn dpkg-dev cmake nlohmann-json3-dev libstb-dev googletest fonttools
     terser nodejs npm chromium brotli)
# Only tools/make-dictionary.sh needs the word list; the game ships the list it made.
assets=(wamerican-large)

want=("${build[@]}")
case "$mode" in
  play) ;;
  test) want+=("${testing[@]}") ;;
  bench) want+=("${testing[@]}" "${bench[@]}") ;;
  assets) want=("${assets[@]}") ;;
  web) want=("${web[@]}") ;;
  *) echo "usage: $0 play|test|bench|assets|web" >&2; exit 2 ;;
esac

missing=()
for pkg in "${want[@]}"; do
  # A node from elsewhere brings its own npm, which Debian's package would clash with.
  if [ "$pkg" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Glyphery needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
