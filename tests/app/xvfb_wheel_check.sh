#!/bin/sh
# The mouse wheel over the lists of a new board, on a private X server, with
# the keyboard left in the board's view: the wheel scrolls what the pointer
# is over. The "Grids" pane's list moves three rows a notch; the board's log
# pane (the "Diagram Console", filled with forty lines by a script of the
# "Bill Of Materials" menu) moves half a page of lines a notch, back up and
# down again. Each move is read from screenshots: the part of the list shown
# after a notch is the part shown before, shifted by whole rows.
#   usage: xvfb_wheel_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_wheel_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_wheel_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

mkdir -p "$WORK/install/Scripts/bom"
printf 'for i = 1, 40 do print("log line " .. i) end\n' >"$WORK/install/Scripts/bom/forty lines.lua"

# One notch over a point (up: away from the user), then, once the list in
# the box X Y W H (rows of 16 pixels) stands moved against BEFORE, a
# screenshot kept as FILE: notch PX PY WAY FILE BEFORE X Y W H.
notch() {
  xdotool mousemove "$1" "$2"
  sleep 0.2  # a hand's pace: the mouse comes to rest before the wheel turns
  if [ "$3" = up ]; then xdotool click 4; else xdotool click 5; fi
  way=$3 file=$4
  shift 4
  list_moved() {
    shoot
    m=$(rows_moved "$1" "$WORK/shot.png" "$2" "$3" "$4" "$5" 16 "$way")
    [ -n "$m" ] && [ "$m" != 0 ]
  }
  within 50 list_moved "$@"
  cp "$WORK/shot.png" "$file"
}

start_xvfb
use_install_folder "$WORK/install"
start_program
new_board
CX=$X
CY=$((Y + 20))
# The keyboard in the board's view.
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2)) click 1

# ---- The Grids pane's list: rows of 16 pixels from 325 - 60 of the client ----
GX=$((CX + 515)) GY=$((CY + 265)) GW=200 GH=210
shoot
within 30 region_still "$GX" "$GY" "$GW" "$GH" || echo "note: the Grids list did not stand still"
cp "$WORK/shot.png" "$WORK/grids0.png"
notch $((GX + 100)) $((GY + 100)) down "$WORK/grids1.png" "$WORK/grids0.png" "$GX" "$GY" "$GW" "$GH"
moved=$(rows_moved "$WORK/grids0.png" "$WORK/grids1.png" "$GX" "$GY" "$GW" "$GH" 16 down)
echo "the Grids list moved ${moved:-no whole number of} rows"
[ "${moved:-0}" = 3 ] && passed "a notch over the Grids list scrolls it three rows" ||
  failed "a notch over the Grids list scrolled ${moved:-no whole number of} rows, not three"
notch $((GX + 100)) $((GY + 100)) up "$WORK/grids2.png" "$WORK/grids1.png" "$GX" "$GY" "$GW" "$GH"
moved=$(rows_moved "$WORK/grids1.png" "$WORK/grids2.png" "$GX" "$GY" "$GW" "$GH" 16 up)
[ "${moved:-0}" = 3 ] && passed "a notch back scrolls it three rows up" ||
  failed "a notch back scrolled ${moved:-no whole number of} rows, not three"

# ---- The Diagram Console: forty printed lines, rows of 16 pixels ----
# Its tab, the second of the consoles' group along 517 of the client.
xdotool mousemove $((CX + 340)) $((CY + 517)) click 1
sleep 0.4  # a person's pace: the tab comes to the front, then the menu
run_first_bom_script
# Its rows from 410 of the client, five of them above the horizontal bar.
LX=$((CX + 205)) LY=$((CY + 410)) LW=280 LH=80
printed() {
  shoot
  [ "$(count_other "$LX" "$LY" "$LW" "$LH" FFFFFF E8E8D0 0078D7)" -gt 300 ]
}
within 100 printed || failed "the script's lines did not show in the Diagram Console"
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2)) click 1
shoot
within 30 region_still "$LX" "$LY" "$LW" "$LH" || echo "note: the Diagram Console did not stand still"
cp "$WORK/shot.png" "$WORK/log0.png"
notch $((LX + 100)) $((LY + 40)) up "$WORK/log1.png" "$WORK/log0.png" "$LX" "$LY" "$LW" "$LH"
up=$(rows_moved "$WORK/log0.png" "$WORK/log1.png" "$LX" "$LY" "$LW" "$LH" 16 up)
echo "the Diagram Console moved ${up:-no whole number of} rows up"
[ -n "$up" ] && [ "$up" -ge 1 ] && passed "a notch over the Diagram Console scrolls its lines ($up rows)" ||
  failed "a notch over the Diagram Console scrolled ${up:-no whole number of} rows"
notch $((LX + 100)) $((LY + 40)) up "$WORK/log2.png" "$WORK/log1.png" "$LX" "$LY" "$LW" "$LH"
again=$(rows_moved "$WORK/log1.png" "$WORK/log2.png" "$LX" "$LY" "$LW" "$LH" 16 up)
[ -n "$again" ] && [ "$again" = "$up" ] && passed "each notch scrolls it as far ($again rows)" ||
  failed "the second notch scrolled ${again:-no whole number of} rows, the first $up"
notch $((LX + 100)) $((LY + 40)) down "$WORK/log3.png" "$WORK/log2.png" "$LX" "$LY" "$LW" "$LH"
down=$(rows_moved "$WORK/log2.png" "$WORK/log3.png" "$LX" "$LY" "$LW" "$LH" 16 down)
[ -n "$down" ] && [ "$down" = "$up" ] && passed "a notch towards the user scrolls it back down ($down rows)" ||
  failed "a notch down scrolled ${down:-no whole number of} rows"
finish_checks
