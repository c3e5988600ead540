#!/bin/sh
# A slow open on a private X server shows that it is working: a generated
# board of 25,000 items opened through "Open General..." and the explorer
# while the program gets only a small share of the processor (stopped and
# continued in turn, as on a machine busy with other work) puts up the
# progress dialog "Please wait, loading diagram..." once the open has gone on
# for a second, its bar filled as far as the work has come. When the open ends the
# dialog goes and the board stands painted whole: tracks in each quarter of
# the view. The last screenshot is kept as xvfb_open_progress_check.png in
# OUTPUT_DIR.
#   usage: xvfb_open_progress_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_open_progress_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_open_progress_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_open_progress_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Big.p3p"
"$PROJECTGEN" board "$PROJECT" Main --tracks 20000 --vias 2500 --pads 2500 --planes 2 --layers 4 --nets 250 \
  >/dev/null || fail "the test board could not be written"

# The program's share of the processor: stopped, then let run a moment, in
# turn, until stop_throttle. The waits below are on what the screen shows.
THROTTLE_PID=
throttle() {
  while kill -STOP "$PROGRAM_PID" 2>/dev/null; do
    sleep 0.5
    kill -CONT "$PROGRAM_PID" 2>/dev/null
    sleep 0.01
  done
}
stop_throttle() {
  [ -n "$THROTTLE_PID" ] && kill "$THROTTLE_PID" 2>/dev/null && wait "$THROTTLE_PID" 2>/dev/null
  THROTTLE_PID=
  kill -CONT "$PROGRAM_PID" 2>/dev/null
  return 0
}
fail_running() {
  stop_throttle
  fail "$@"
}

start_xvfb
start_program

open_explorer "$PROJECT"
sleep 0.3
xdotool key Down
sleep 0.5
throttle &
THROTTLE_PID=$!
xdotool key Return

CAPTION='^Please wait, loading diagram\.\.\.$'
# A window that went may still be known to the server: only a mapped one counts.
dialog_shown() { xdotool search --onlyvisible --name "$CAPTION" 2>/dev/null | head -n 1 | grep -q .; }
dialog_gone() {
  for miss in 1 2 3; do dialog_shown && return 1; sleep 0.1; done
  return 0
}
# The dialog on the screen, its bar's filled part (in the highlight colour,
# inside the dialog) more than a sliver: the screenshot taken while the
# dialog stood before and after it.
filled=0
bar_seen() {
  dialog_shown || return 1
  DIALOG=$(xdotool search --onlyvisible --name "$CAPTION" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" 2>/dev/null | sed 's/^/D/')"
  shoot
  dialog_shown || return 1
  filled=$(count_colour "$DX" "$DY" "$DWIDTH" "$DHEIGHT" 0078D7)
  [ "${filled:-0}" -gt 50 ]
}
# The document area behind the dialog, not yet painted: the largest region of
# the unpainted grey (#ABABAB) in the frame, as GX GY GW GH in screen pixels.
grey_area() {
  set -- $(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -fill white -opaque "#ABABAB" \
    -fill black +opaque white -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /255,255,255|gray\(255\)|white/ { split($2, g, /[x+]/); if (g[1] * g[2] > best) { best = g[1] * g[2]; r = g[1] " " g[2] " " g[3] " " g[4] } }
         END { print r }')
  GW=${1:-0} GH=${2:-0} GX=$((X + ${3:-0})) GY=$((Y + ${4:-0}))
}
poll_for 1200 bar_seen || fail_running "no progress dialog with its bar filled while the board loaded slowly ($filled pixels)"
grey_area
stop_throttle
[ "$GW" -gt 100 ] && [ "$GH" -gt 100 ] || fail "no unpainted document area behind the dialog (${GW}x${GH})"

echo "passed: the progress dialog stands over the frame while the board loads, its bar filled in part ($filled pixels)"

wait_for 600 "the progress dialog stayed after the open" dialog_gone
shoot
# Painted whole: in each quarter of the area that stood unpainted, the
# board's items and hardly any of the unpainted grey.
HW=$((GW / 2)) HH=$((GH / 2))
for quarter in "$GX $GY" "$((GX + HW)) $GY" "$GX $((GY + HH))" "$((GX + HW)) $((GY + HH))"; do
  set -- $quarter
  drawn=$(count_other "$1" "$2" "$HW" "$HH" 000000 FFFFFF ABABAB)
  grey=$(count_colour "$1" "$2" "$HW" "$HH" ABABAB)
  [ "${drawn:-0}" -gt $((HW * HH / 4)) ] || fail "the quarter of the board at $1,$2 shows little drawn ($drawn pixels)"
  [ "${grey:-0}" -lt $((HW * HH / 10)) ] || fail "the quarter of the board at $1,$2 stays unpainted ($grey grey pixels)"
done
echo "passed: the dialog went and the board stands painted whole in every quarter of the view"
