#!/usr/bin/env bash
# Takes the README's screenshots of the desktop game under Xvfb: the menu with its banner,
# a game in progress, the same game paused, the game-over screen, the options, the
# instructions, the more-games screen and the high-score screen (its table, and its
# keyboard for a new score), into docs/screenshots/; the menu's screens also on a phone
# held upright and sideways.
#   tools/screenshots.sh [path/to/glyphery]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/play/app/glyphery}
out=$root/docs/screenshots
mkdir -p "$out"
if [ ! -x "$app" ]; then
  echo "screenshots: no game at $app (build it first: tools/play.sh --help)" >&2
  exit 2
fi
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (apt-get install xvfb xauth)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each shot starts from no saved state, with a fixed seed, on a fixed 1/60 s step (as any
# run with --screenshot does), so an unchanged tree gives the same pictures byte for byte.
launch() {
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${xscreen:-1280x1024x24}" "$app" --data-dir "$work/data" \
    --seed 11 "$@" >/dev/null
}
run() {
  rm -rf "$work/data"
  launch "$@"
}
# The same from a store that holds a few finished games (written below).
run_with_scores() {
  rm -rf "$work/data"
  mkdir -p "$work/data"
  cp "$work/seed/prefs.json" "$work/data/"
  launch "$@"
}

# The menu, once its highlight frame has run a little.
run --frames 150 --screenshot 140:"$out/menu.png"

# A game in progress (seed 11 opens with DEAMINATE and deals five letters): three of them
# dragged from the word frame into row 3.
python3 - "$work/drag.txt" <<'PY'
import sys
lines = []
frame = 300
for i in range(3):
    sx, sy = 352 + 64 * i + 32, 704           # a dealt tile's centre (5-letter frame)
    tx, ty = 64 * (5 + i) + 64, 64 * 3 + 64   # the centre of cell (5 + i, 3)
    lines.append(f"{frame} 0 began {sx} {sy}")
    for k in range(1, 9):
        lines.append(f"{frame + k} 0 moved {sx + (tx - sx) * k / 8:.0f} {sy + (ty - sy) * k / 8:.0f}")
    lines.append(f"{frame + 9} 0 ended {tx} {ty}")
    frame += 20
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
run --start-scene GameScene --touches "$work/drag.txt" --frames 420 --screenshot 410:"$out/game.png"
# The same game paused: the pause button pressed, a second of fade-in, frozen.
cp "$work/drag.txt" "$work/pause.txt"
printf '420 0 began 36 732\n421 0 ended 36 732\n' >>"$work/pause.txt"
run --start-scene GameScene --touches "$work/pause.txt" --frames 510 --screenshot 500:"$out/paused.png"

# Game over: OK pressed at once every turn until the lives run out.
python3 - "$work/ok.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for frame in range(60, 3000, 15):
        f.write(f"{frame} 0 began 824 704\n{frame + 1} 0 ended 824 704\n")
PY
# Lives run out by frame 2000 or so (every dealt letter an orphan, score 0, so no new best):
# at 2390 the explosion is over and the Replay, Scores and Menu controls stand.
run --start-scene GameScene --touches "$work/ok.txt" --frames 2400 --screenshot 2390:"$out/gameover.png"
# The game on a phone held upright and sideways (390 x 844 and 844 x 390 points at two
# pixels a point): the same three letters dragged, the pause, the game over. Where the
# letters and buttons lie comes from a headless run's report of the same game.
phone_game() {
  local size=$1 name=$2
  rm -rf "$work/data"
  "$app" --headless --data-dir "$work/data" --seed 11 --start-scene GameScene --screen "$size" \
    --frames 300 --report 290:"$work/report.txt" >/dev/null
  python3 - "$work/report.txt" "$size" "$work" <<'PY'
import re, sys
report, size, work = sys.argv[1], sys.argv[2], sys.argv[3]
w, h = map(int, size.split("x"))
lines = open(report).read().splitlines()
dealt, locked, named = [], [], {}
for prev, line in zip(lines, lines[1:]):
    m = re.match(r'screen (sprite|quad) "([^"]*)" (\S+) (\S+) (\S+) (\S+)', line)
    if not m:
        continue
    r = tuple(float(v) for v in m.groups()[2:])
    if " face dealt/" in prev:
        dealt.append(r)
    elif " face locked/" in prev:
        locked.append(r)
    else:
        named[m.group(2)] = r
dealt.sort(); locked.sort()
cell = locked[0][2]
# A dragged letter rides above the finger: 100 board units upright, 60 sideways.
lift = (100 if h > w else 60) * cell / 64
centre = lambda r: (r[0] + r[2] / 2, r[1] + r[3] / 2)
out, frame = [], 300
for i in range(3):
    sx, sy = centre(dealt[i])
    lx, ly, lw, lh = locked[2 + i]
    tx, ty = lx + lw / 2, ly + lh * 1.5 - lift   # the cell above the opening word's letter
    out.append(f"{frame} 0 began {sx:.0f} {sy:.0f}")
    for k in range(1, 9):
        out.append(f"{frame + k} 0 moved {sx + (tx - sx) * k / 8:.0f} {sy + (ty - sy) * k / 8:.0f}")
    out.append(f"{frame + 9} 0 ended {tx:.0f} {ty:.0f}")
    frame += 20
open(f"{work}/phone-drag.txt", "w").write("\n".join(out) + "\n")
px, py = centre(named["PauseButton"])
open(f"{work}/phone-pause.txt", "w").write(
    "\n".join(out) + f"\n420 0 began {px:.0f} {py:.0f}\n421 0 ended {px:.0f} {py:.0f}\n")
ox, oy = centre(named["ButtonOK"])
with open(f"{work}/phone-ok.txt", "w") as f:
    # Until the lives have run out, not after: the game-over controls rise there.
    for fr in range(60, 1800, 15):
        f.write(f"{fr} 0 began {ox:.0f} {oy:.0f}\n{fr + 1} 0 ended {ox:.0f} {oy:.0f}\n")
PY
  local xscreen=2000x2000x24  # room for the window of either shape
  run --screen "$size" --start-scene GameScene --touches "$work/phone-drag.txt" --frames 420 \
    --screenshot 410:"$out/game-$name.png"
  run --screen "$size" --start-scene GameScene --touches "$work/phone-pause.txt" --frames 510 \
    --screenshot 500:"$out/paused-$name.png"
  run --screen "$size" --start-scene GameScene --touches "$work/phone-ok.txt" --frames 2400 \
    --screenshot 2390:"$out/gameover-$name.png"
}
phone_game 780x1688 tall
phone_game 1688x780 wide

# The options at the start-up's volumes, the first page of the instructions, and the
# more-games screen as its first tile wobbles (five seconds after it opens).
# An empty touch script makes every frame last exactly 1/60 s, so the wobble is caught
# at its widest.
rm -rf "$work/data"
echo "# no touches: fixed frame steps" >"$work/still.txt"
run --start-scene OptionsScene --touches "$work/still.txt" --frames 100 --screenshot 90:"$out/options.png"
run --start-scene InstructScene --touches "$work/still.txt" --frames 100 \
  --screenshot 90:"$out/instructions.png"
run --start-scene AdvertScene --touches "$work/still.txt" --frames 345 \
  --screenshot 334:"$out/moregames.png"

# The high-score screen's local table, from a store that holds a few finished games (the
# global table would wait for a score service; the local one is this machine's own).
mkdir -p "$work/seed"
python3 - "$work/seed/prefs.json" <<'PY'
import json, sys
names = ["ALEX", "MIRA", "SAM 7", "JO", "KATRINA", "LEE", "NOOR", "BEN", "ROSA", "TOM", "ADA"]
prefs = {"RunCount": 9}
for i in range(100):
    name, score = (names[i], 48210 - 3975 * i) if i < len(names) else ("- Empty -", 0)
    for table in ("L", "G"):
        prefs[f"{i}{table}Score"] = score
        prefs[f"{i}{table}ScoreName"] = name
json.dump(prefs, open(sys.argv[1], "w"), indent=1)
PY
printf '120 0 began 364 50\n122 0 ended 364 50\n' > "$work/local.txt"
run_with_scores --start-scene HighScoresScene --score-url http://127.0.0.1:9 --touches "$work/local.txt" \
  --frames 200 --screenshot 190:"$out/highscores.png"

# A new score: the test screen hands one over, the keyboard slides in and a name is typed.
rm -rf "$work/data"
cat > "$work/type.txt" <<'TOUCHES'
90 0 began 672 240
92 0 ended 672 240
150 0 began 240 246
152 0 ended 240 246
162 0 began 763 246
164 0 ended 763 246
174 0 began 355 306
176 0 ended 355 306
186 0 began 330 176
188 0 ended 330 176
TOUCHES
run --start-scene ScoreTestScene --score-url http://127.0.0.1:9 --touches "$work/type.txt" \
  --frames 240 --screenshot 230:"$out/highscores-keyboard.png"
# The menu's screens on a phone held upright (390 x 844 CSS px at a pixel ratio of 2)
# and sideways (844 x 390): the
# menu, the options, the instructions, more games, the high-score table and its
# keyboard with a name typed, as NAME-tall.png and NAME-wide.png. Where a key or a
# button stands in a shape is read from a headless run's report of the same steps.
headless_report() {  # size frame report-file args...
  local size=$1 frame=$2 file=$3
  shift 3
  rm -rf "$work/data"
  "$app" --headless --screen "$size" --data-dir "$work/data" --seed 11 --frames $((frame + 2)) \
    --report "$frame:$file" "$@" >/dev/null
}
xscreen=2000x2000x24  # room for the window of either shape
for shape in tall:780x1688 wide:1688x780; do
  name=${shape%%:*} size=${shape#*:}
  w=${size%x*} h=${size#*x}
  run --screen "$size" --frames 150 --screenshot 140:"$out/menu-$name.png"
  rm -rf "$work/data"
  run --screen "$size" --start-scene OptionsScene --touches "$work/still.txt" --frames 100 \
    --screenshot 90:"$out/options-$name.png"
  run --screen "$size" --start-scene InstructScene --touches "$work/still.txt" --frames 100 \
    --screenshot 90:"$out/instructions-$name.png"
  run --screen "$size" --start-scene AdvertScene --touches "$work/still.txt" --frames 345 \
    --screenshot 334:"$out/moregames-$name.png"

  # The local table: Local pressed where this shape has it (canvas units, y up, at one
  # scale: the screen's width over 1024 upright, its height over 768 sideways).
  rm -rf "$work/data" && mkdir -p "$work/data" && cp "$work/seed/prefs.json" "$work/data/"
  "$app" --headless --screen "$size" --data-dir "$work/data" --seed 11 --frames 102 \
    --report "100:$work/table.txt" --start-scene HighScoresScene \
    --score-url http://127.0.0.1:9 --touches "$work/still.txt" >/dev/null
  python3 - "$work/table.txt" "$w" "$h" "$name" "$work/local-$name.txt" <<'PY'
import re, sys
report, w, h, name, out = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
scale = w / 1024 if name == "tall" else h / 768
for line in open(report):
    m = re.match(r'uiimage "LocalButton" sprite \S+ at (\S+) (\S+) ', line)
    if m:
        x, y = float(m.group(1)) * scale, float(m.group(2)) * scale
        open(out, "w").write(f"120 0 began {x:.0f} {y:.0f}\n122 0 ended {x:.0f} {y:.0f}\n")
        break
else:
    sys.exit("screenshots: no Local button in the report")
PY
  run_with_scores --screen "$size" --start-scene HighScoresScene --score-url http://127.0.0.1:9 \
    --touches "$work/local-$name.txt" --frames 200 --screenshot 190:"$out/highscores-$name.png"

  # A new score typed on the keyboard: the test screen (laid out for the classic shape
  # only, so boxed in the window and stretched on the headless screen) hands it over.
  python3 - "$w" "$h" "$work/submit-headless.txt" "$work/submit-window.txt" <<'PY'
import sys
w, h = float(sys.argv[1]), float(sys.argv[2])
k = min(w / 1024, h / 768)
lines = lambda x, y: f"90 0 began {x:.0f} {y:.0f}\n92 0 ended {x:.0f} {y:.0f}\n"
open(sys.argv[3], "w").write(lines(672 * w / 1024, 240 * h / 768))
open(sys.argv[4], "w").write(lines(672 * k, 240 * k))
PY
  headless_report "$size" 148 "$work/keys.txt" --start-scene ScoreTestScene \
    --score-url http://127.0.0.1:9 --touches "$work/submit-headless.txt"
  python3 - "$work/keys.txt" "$work/submit-window.txt" "$work/type-$name.txt" <<'PY'
import re, sys
keys, last = {}, None
for line in open(sys.argv[1]):
    m = re.match(r'label "Legend" "(\S+)" ', line)
    if m:
        last = m.group(1)
        continue
    m = re.match(r'screen label "Legend" (\S+) (\S+) ', line)
    if m and last:
        keys[last] = (float(m.group(1)), float(m.group(2)))
    last = None
script = open(sys.argv[2]).read()
frame = 150
for letter in "ALEX":
    x, y = keys[letter]
    script += f"{frame} 0 began {x:.0f} {y:.0f}\n{frame + 2} 0 ended {x:.0f} {y:.0f}\n"
    frame += 12
open(sys.argv[3], "w").write(script)
PY
  run --screen "$size" --start-scene ScoreTestScene --score-url http://127.0.0.1:9 \
    --touches "$work/type-$name.txt" --frames 240 \
    --screenshot 230:"$out/highscores-keyboard-$name.png"
done
unset xscreen
echo "screenshots: wrote $out/menu.png, game.png, paused.png, gameover.png, options.png," \
  "instructions.png, moregames.png, highscores.png, highscores-keyboard.png, and the menu's" \
  "screens and the game (game, paused, gameover) as NAME-tall.png and NAME-wide.png"
