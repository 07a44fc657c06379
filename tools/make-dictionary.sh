#!/bin/sh
# Builds the game's word list from Debian's large American English list
# (package wamerican-large):
#   - keeps the words made only of the lower-case letters a-z, so proper nouns,
#     abbreviations, possessives and accented words are left out;
#   - writes them in capitals, one a line, in the list's own order, each word once;
#   - copies the list's copyright notice next to it;
#   - writes the words the game never deals or opens with (deal-exclusions.txt): the
#     hand-kept list below, written for this game (Debian packages no list of offensive
#     English words), reduced to the words the result holds, with its note.
# The generated files are committed, so the game needs no package at run time.
#
#   apt-get install -y wamerican-large
#   tools/make-dictionary.sh    # writes assets/dictionary.txt, deal-exclusions.txt, notes
set -eu

src=${WORDLIST:-/usr/share/dict/american-english-large}
notice=${WORDLIST_COPYRIGHT:-/usr/share/doc/wamerican-large/copyright}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/assets/dictionary.txt
license=$root/assets/dictionary.LICENSE
exclusions=$root/assets/deal-exclusions.txt
exclusions_note=$root/assets/deal-exclusions.LICENSE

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

# Profanity, sexual vulgarity and slurs: a player may still form them on the board,
# but the game never offers one. Words with an everyday sense that is not offensive
# (cracker, hooker, prick, queer) stay dealable.
excluded='
arsehole arseholes asshole assholes bastard bastards bitch bitched bitches bitching
bitchy blowjob blowjobs bollocks boner boners bugger buggered buggery bullshit chink
chinks cock cocks cocksucker cocksuckers coon coons crap crappy cum cums cunnilingus
cunt cunts dago dagoes dagos damn dickhead dickheads dildo dildos dyke dykes fag
faggot faggots fags fellatio fuck fucked fucker fuckers fucking fucks godamn goddamn
goddamned golliwog gook gooks gypped homo homos honkey honkies honky kike kikes kraut
krauts motherfucker motherfuckers motherfucking nigga niggard niggas nigger niggers
piss pissed pisses pissing poof poofs poofter pussies pussy rape raped rapes raping
rapist rapists retard retarded retards scumbag scumbags sheeny shit shithead
shitheads shits shitted shitting shitty slut sluts sluttish slutty spastic spic
spick spicks spics tits titties titty turd turds twat twats wank wanked wanker
wankers wanking wanks wetback wetbacks whore whored whores whoring wop wops yid yids
'
{
    echo "# Words of dictionary.txt the game never deals or opens with (see deal-exclusions.LICENSE)."
    printf '%s\n' $excluded | LC_ALL=C tr a-z A-Z | LC_ALL=C sort -u |
        LC_ALL=C grep -Fxf "$out"
} >"$exclusions"
cat >"$exclusions_note" <<'NOTE'
deal-exclusions.txt: the words of dictionary.txt that Glyphery never deals or opens
with. Written for Glyphery by its developers (no Debian package ships a list of
offensive English words), by hand, from the word list's own words: profanity, sexual
vulgarity and slurs. tools/make-dictionary.sh keeps the list and writes this file.

The list may be used, copied, changed and shared by anyone for any purpose, without
any condition and without any warranty.
NOTE
echo "make-dictionary: $(grep -vc '^#' "$exclusions") words in $exclusions"
