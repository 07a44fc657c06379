#!/bin/sh
# Builds the game's word list from Debian's large American English list
# (package wamerican-large):
#   - keeps the words made only of the lower-case letters a-z, so proper nouns,
#     abbreviations, possessives and accented words are left out;
#   - writes them in capitals, one a line, in the list's own order, each word once;
#   - copies the list's copyright notice next to it.
# The generated files are committed, so the game needs no package at run time.
#
#   apt-get install -y wamerican-large
#   tools/make-dictionary.sh            # writes assets/dictionary.txt and .LICENSE
set -eu

src=${WORDLIST:-/usr/share/dict/american-english-large}
notice=${WORDLIST_COPYRIGHT:-/usr/share/doc/wamerican-large/copyright}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/assets/dictionary.txt
license=$root/assets/dictionary.LICENSE

for f in "$src" "$notice"; do
    if [ ! -r "$f" ]; then
        echo "make-dictionary: cannot read $f (apt-get install -y wamerican-large)" >&2
        exit 1
    fi
done

mkdir -p "$root/assets"
tmp=$out.tmp.$$
trap 'rm -f "$tmp"' EXIT
LC_ALL=C awk '
    { sub(/\r$/, "") }
    /^[a-z]+$/ {
        w = toupper($0)
        if (!(w in seen)) { seen[w] = 1; print w }
    }
' "$src" >"$tmp"

if ! grep -qx ZYMURGY "$tmp"; then
    echo "make-dictionary: ZYMURGY is missing from the result" >&2
    exit 1
fi
mv "$tmp" "$out"
trap - EXIT
cp "$notice" "$license"
echo "make-dictionary: $(wc -l <"$out") words in $out"
