#!/bin/sh
# The attribute commands act on the symbol under the mouse when two placed
# symbols stand close, on a private X server: the README's first schematic
# (pl3_projectgen firstschematic) with R2 moved under C1, its pin line two
# grid steps (0.1 inch) below C1's, so that C1's value ("100n") hangs over
# R2's body. With the mouse on R2's body beside C1's value:
#   - F7 ("Edit Symbol Attributes") and Cancel, F7 again, its value made 33k
#     and OK: saved, R2's value reads 33k and C1's 100n (the symbol the last
#     command found does not hand the next one to its neighbour);
#   - then F8 (the package's attributes) at the same point and Cancel, F8
#     again, its value made 47k and OK: saved, R2's value reads 47k and
#     C1's still 100n.
# Checked by the saved design listed (pl3_projectgen listing). The last
# screenshot is kept as xvfb_symbol_under_mouse_check.png in OUTPUT_DIR;
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_symbol_under_mouse_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_under_mouse_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_under_mouse_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

STEP=1828800       # 1/20 inch, the grid: 15 pixels
BODY_HALF=720000   # half the height of a resistor's body
open_first_schematic
find_view
mouse_off_view
set -- $(layout_point part R2)
R2X=$1 R2Y=$2
# Where a listing places a symbol's origin: symbol_at FILE DESIGNATOR.
symbol_at() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $5, $6 }' "$1"; }
set -- $(symbol_at "$WORK/listing.0" C1)
C1WX=$1 C1WY=$2

# ---- R2 moved under C1 -------------------------------------------------------------------
# A rectangle across R2's value and the lower half of its body takes R2 in
# hand; the hand moved five steps left and ten down puts it down there.
focus_frame
xdotool mousemove $((R2X + 20)) $((R2Y + 3))
sleep 0.3  # a hand's pace: the press, then the drag
xdotool mousedown 1
glide $((R2X + 20)) $((R2Y + 3)) $((R2X + 70)) $((R2Y + 50))
xdotool mouseup 1
sleep 0.4  # a hand's pace: the rectangle let go, then the move
set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
glide "$1" "$2" $(($1 - 75)) $(($2 + 150))
xdotool click 1
mouse_off_view
save_open_board
listed "$WORK/moved"
set -- $(symbol_at "$WORK/moved" R2)
[ "${1:-}" = "$C1WX" ] && [ "${2:-}" = $((C1WY + 2 * STEP)) ] ||
  fail "R2 did not land two steps under C1 (R2 at ${1:-?} ${2:-?}, C1 at $C1WX $C1WY)"
passed "R2 stands two grid steps under C1"

# The point: on R2's body's top line, 24 pixels left of the middle of C1's
# value hanging over it, clear of the value's strokes: the item the search
# takes there (as Query and a click do) is R2's body, though C1's drawing
# lies within the pick's reach.
set -- $(awk '$1 == "text" && $2 == "C1" && $3 == "value" { print $4 }' "$WORK/moved")
PX=$(($(sx "$1") - 24)) PY=$(sy $((C1WY + 2 * STEP - BODY_HALF)))

# The attribute dialog TITLE opened by KEY with the mouse at the point and
# closed by Cancel: look_at KEY TITLE.
look_at() {
  focus_frame
  mouse_seen_at "$PX" "$PY"
  xdotool key "$1"
  find_dialog "^$2\$"
  xdotool mousemove $((D_X + 370)) $((D_Y + 241)) click 1
  wait_for 50 "\"$2\" stayed after Cancel" window_gone "^$2\$"
}
# The same dialog opened again, the value in its row ROW (from 0) made
# VALUE, then OK: edit_at KEY TITLE ROW VALUE.
edit_at() {
  focus_frame
  mouse_seen_at "$PX" "$PY"
  xdotool key "$1"
  find_dialog "^$2\$"
  xdotool mousemove $((D_X + 260)) $((D_Y + 40 + 18 * $3)) click --repeat 2 --delay 120 1
  sleep 0.3  # the cell's editor opens under the double click
  xdotool key ctrl+a
  xdotool type --delay 10 "$4"
  xdotool key Return
  xdotool mousemove $((D_X + 302)) $((D_Y + 241)) click 1
  wait_for 50 "\"$2\" stayed after OK" window_gone "^$2\$"
}
value_of() { awk -v d="$2" '$1 == "text" && $2 == d && $3 == "value" { print $NF }' "$1"; }
values_are() {
  if [ "$(value_of "$2" R2)" = "$3" ] && [ "$(value_of "$2" C1)" = "$4" ]; then
    passed "$1: R2's value reads $3 and C1's $4"
  else
    failed "$1: R2's value reads $(value_of "$2" R2) and C1's $(value_of "$2" C1), not $3 and $4"
  fi
}

# ---- F7 twice, then F8 twice at the same point ----------------------------------------------
look_at F7 "Edit Symbol Instance Attributes"
edit_at F7 "Edit Symbol Instance Attributes" 0 33k
mouse_off_view
save_open_board
listed "$WORK/after_f7"
values_are "F7 twice on R2's body, 33k" "$WORK/after_f7" 33k 100n
# The package instance carries its package's NAME (RES) first, then VALUE.
look_at F8 "Edit Package Instance Attributes"
edit_at F8 "Edit Package Instance Attributes" 1 47k
mouse_off_view
save_open_board
listed "$WORK/after_f8"
values_are "then F8 twice at the same point, 47k" "$WORK/after_f8" 47k 100n
finish_checks
