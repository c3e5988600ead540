#!/bin/sh
# A board opened on a private X server stands painted whole: the program
# started on a project with one generated board (`pl3 Board.p3p`) opens it,
# and its view shows the board's tracks and vias on the black background,
# with none of the frame's unpainted grey left in it. A second board opened
# over it through "Open General..." and the explorer is painted the same
# way. A board of 1,000 items with two planes over it, opened by a fresh
# program, stands painted whole with its planes at the first paint, and again
# after three notches of the wheel over the view have zoomed it. The last screenshot is kept as
# xvfb_open_painted_check.png in OUTPUT_DIR.
#   usage: xvfb_open_painted_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_open_painted_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_open_painted_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_open_painted_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# Boards without planes: the view's background stays black around the items.
FIRST="$WORK/Board.p3p"
SECOND="$WORK/Other.p3p"
"$PROJECTGEN" board "$FIRST" Main --tracks 300 --vias 30 --layers 4 >/dev/null ||
  fail "the first test board could not be written"
"$PROJECTGEN" board "$SECOND" Main --tracks 150 --vias 15 --layers 4 --seed 7 >/dev/null ||
  fail "the second test board could not be written"

# The view found, its items drawn (what is neither the background, white,
# nor the unpainted grey) over more than a twentieth of it, and hardly any
# unpainted grey: DRAWN and GREY are left for the message.
painted() {
  view_found || return 1
  DRAWN=$(count_other "$VX" "$VY" "$VW" "$VH" 000000 FFFFFF ABABAB)
  GREY=$(count_colour "$VX" "$VY" "$VW" "$VH" ABABAB)
  [ "${DRAWN:-0}" -gt $((VW * VH / 20)) ] && [ "${GREY:-0}" -lt $((VW * VH / 100)) ]
}

start_xvfb
start_program "$FIRST"
poll_for 100 painted || fail "the board opened at start is not painted whole (view ${VW:-0}x${VH:-0}, ${DRAWN:-0} drawn, ${GREY:-0} grey pixels)"
echo "passed: the board opened at start stands painted (${DRAWN} of $((VW * VH)) view pixels drawn, ${GREY} grey)"
first_drawn=$DRAWN

# File (behind the board's own menu now), Open General..., the project.
open_file_menu document
xdotool key g
wait_for 50 "no open dialog" window_focused "^Open$"
xdotool type --delay 10 "$SECOND"
xdotool key Return
open_first_explorer_item_when_drawn
wait_for 100 "the explorer stayed" explorer_gone
# Painted, and not the first board's picture: the second board's own.
painted_other() { painted && [ "$DRAWN" -ne "$first_drawn" ]; }
poll_for 100 painted_other || fail "the board opened over the first is not painted whole (${DRAWN:-0} drawn, ${GREY:-0} grey pixels)"
echo "passed: the board opened over the first stands painted (${DRAWN} view pixels drawn, ${GREY} grey)"

# A fresh program on a board of 1,000 items whose two planes cover it: the
# first paint shows the planes (the view's commonest colour but black over
# two fifths of it: the board fills most of the view) with no unpainted
# grey, and so does the view three notches of the wheel zoom it to (its
# planes smaller in it), a picture of its own.
exit_without_saving
PLANES="$WORK/Planes.p3p"
"$PROJECTGEN" board "$PLANES" Main --tracks 800 --vias 100 --pads 100 --planes 2 --layers 4 --nets 10 >/dev/null ||
  fail "the board with planes could not be written"
# The planes leave no black to find the view by: it stands where the boards
# above stood, in the same frame.
PX=$VX PY=$VY PW=$VW PH=$VH
plane_painted() {
  shoot
  VX=$PX VY=$PY VW=$PW VH=$PH
  GREY=$(count_colour "$VX" "$VY" "$VW" "$VH" ABABAB)
  [ "${GREY:-0}" -lt $((VW * VH / 100)) ] || return 1
  set -- $(view_colour) 0
  PLANE=${2:-0}
  [ "$PLANE" -gt $((VW * VH * ${PERCENT:-40} / 100)) ]
}
start_program "$PLANES"
poll_for 100 plane_painted || fail "the board with planes is not painted whole at its first paint (${PLANE:-0} plane, ${GREY:-0} grey pixels)"
echo "passed: the board with planes stands painted at its first paint (${PLANE} plane pixels, ${GREY} grey)"
cp "$WORK/shot.png" "$WORK/first.png"
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
# A hand's pace between the notches; what they did is waited for below.
for notch in 1 2 3; do xdotool click 5; sleep 0.2; done
# Zoomed out three notches the board stands far smaller in the view (a
# notch takes about a third of its area): its planes over a hundredth of it,
# the same count in two screenshots running (the last notch painted).
PERCENT=1
LAST_PLANE=
moved() {
  plane_painted || return 1
  DIFFER=$(compare -metric AE -crop "${VW}x${VH}+${VX}+${VY}" "$WORK/first.png" "$WORK/shot.png" null: 2>&1 | cut -d' ' -f1)
  [ "${DIFFER%.*}" -gt $((VW * VH / 50)) ] 2>/dev/null || return 1
  [ "$PLANE" = "$LAST_PLANE" ] && return 0
  LAST_PLANE=$PLANE
  return 1
}
poll_for 100 moved || fail "the view the wheel zoomed to is not painted whole, or did not change (${PLANE:-0} plane, ${GREY:-0} grey, ${DIFFER:-no} changed pixels)"
echo "passed: the view the wheel zoomed to stands painted with its planes (${PLANE} plane pixels, ${GREY} grey, ${DIFFER} pixels changed)"
exit_without_saving
