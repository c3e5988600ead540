#!/bin/sh
# The CELLBOX grid as a designer edits it, checked on a private X server by
# the pixels of screenshots. A project made by pl3_projectgen (a board of two
# placed symbols R1 and R2) is opened through the explorer; a rubber band
# selects both and "Selection", "Create Macro Block..." opens "New Macro
# Block", whose grid lists the old and new designators. Then, with the mouse
# and keys through xdotool:
#   - the grid shows its rows of white cells;
#   - a click makes the "New Designator" cell of R1 current, drawn in the
#     highlight colour; typing "Q7" opens
#     the in-place editor over it, and Enter stores the text and moves down;
#   - Up, then the keypad's "+" fills the cell below with "Q8" and moves down;
#     Left then shows both new designators unhighlighted, to compare them.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_cell_box_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_cell_box_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_cell_box_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_cell_box_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_cell_box_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

HIGHLIGHT=0078D7
PROJECT="$WORK/Cells.p3p"
"$PROJECTGEN" macroblock "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ _ R1X R1Y <<EOF
$(grep '^pad R1 ' "$WORK/layout")
EOF
read -r _ _ R2X R2Y <<EOF
$(grep '^pad R2 ' "$WORK/layout")
EOF
[ -n "${R2Y:-}" ] || fail "the test project does not hold the pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
P1X=$((R1X / ZOOM - ORIGINX + VX)) P1Y=$((R1Y / ZOOM - ORIGINY + VY))
P2X=$((R2X / ZOOM - ORIGINX + VX)) P2Y=$((R2Y / ZOOM - ORIGINY + VY))

# A rubber band about both symbols, then Create Macro Block.
focus_frame
xdotool mousemove $((P1X - 40)) $((P1Y - 40)) mousedown 1
sleep 0.2
xdotool mousemove $((P1X + 10)) $((P1Y + 10))
sleep 0.1
xdotool mousemove $((P2X + 40)) $((P2Y + 70))
sleep 0.2
xdotool mouseup 1
sleep 0.5
SELECTION=$((X + 123))
xdotool mousemove "$SELECTION" $((Y + 10)) click 1
wait_for 150 "the Selection menu did not open" menu_shown "$SELECTION"
xdotool key m
wait_for 100 "no \"New Macro Block\"" window_named "^New Macro Block$"
D=$(xdotool search --name "^New Macro Block$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
sleep 0.5

# A part of the right half of the dialog (the grid's side) below its name
# field, in one colour: its box as CX CY CW CH.
GX=$((D_X + D_WIDTH / 2)) GY=$((D_Y + D_HEIGHT / 6))
# Lines a pixel wide (the header's light edges) are thinned away first.
colour_box() {
  shoot
  box=$(convert "$WORK/shot.png" -crop "$((D_WIDTH / 2))x$((D_HEIGHT * 2 / 3))+${GX}+${GY}" +repage \
    -fill black +opaque "#$1" -fill white -opaque "#$1" -morphology Erode Square:1 -format "%@" info: 2>/dev/null)
  CW=${box%%x*}
  rest=${box#*x}
  CH=${rest%%+*}
  rest=${rest#*+}
  CX=$((GX + ${rest%%+*}))
  CY=$((GY + ${rest#*+}))
  [ "${CW:-0}" -gt 40 ] && [ "${CH:-0}" -gt 8 ]
}
highlight_box() { colour_box "$HIGHLIGHT" && [ "$CH" -lt 40 ]; }
# The grid's two rows of white cells, two columns each.
if within 30 colour_box FFFFFF && [ "$CH" -lt 80 ]; then
  passed "the grid shows its rows of cells (${CW}x${CH} at $CX,$CY)"
else
  fail "no rows of cells in the grid (${box:-nothing})"
fi
cp "$WORK/shot.png" "$WORK/before.png"
# The "New Designator" cell of R1 stands right of the middle of the cells.
xdotool mousemove $((CX + CW * 3 / 4)) $((CY + 5)) click 1
sleep 0.3
moved_right() { highlight_box && [ "$CX" -gt "$GX" ]; }
if within 30 moved_right; then
  passed "a click makes the \"New Designator\" cell current, drawn in the highlight colour (${CW}x${CH} at $CX,$CY)"
else
  fail "the click did not make the \"New Designator\" cell current (${box:-no highlight})"
fi
# The highlight fills the cell inside its 1-pixel frame (one more pixel
# thinned off each side).
CX=$((CX - 1)) CY=$((CY - 1)) CW=$((CW + 2)) CH=$((CH + 2))
NEWX=$((CX + CW / 2)) ROW0=$((CY + CH / 2)) ROW1=$((CY + CH / 2 + CH + 2))
cell_shot() { convert "$1" -crop "$((CW - 4))x$((CH - 2))+$((NEWX - CW / 2 + 2))+$(($2 - CH / 2 + 1))" +repage "$3"; }
cell_shot "$WORK/before.png" "$ROW0" "$WORK/r1_before.png"
cell_shot "$WORK/before.png" "$ROW1" "$WORK/r2_before.png"
changed() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//'; }

# Typing opens the editor over the cell: its white field covers the highlight.
xdotool type --delay 60 "Q7"
sleep 0.3
editor_open() {
  shoot
  [ "$(count_colour $((NEWX - CW / 2 + 4)) $((ROW0 - CH / 2 + 2)) $((CW - 8)) $((CH - 4)) "$HIGHLIGHT")" -lt 20 ] &&
    [ "$(count_colour $((NEWX - CW / 2 + 4)) $((ROW0 - CH / 2 + 2)) $((CW - 8)) $((CH - 4)) FFFFFF)" -gt 100 ]
}
if within 30 editor_open; then
  passed "typing opens the in-place editor over the cell"
else
  failed "no editor over the cell after typing"
fi
xdotool key Return
sleep 0.4
on_row1() { highlight_box && [ "$CY" -gt "$ROW0" ] && [ "$CX" -gt "$GX" ]; }
if within 30 on_row1; then
  shoot
  cell_shot "$WORK/shot.png" "$ROW0" "$WORK/r1_after.png"
  DIFF=$(changed "$WORK/r1_before.png" "$WORK/r1_after.png")
  if [ "${DIFF:-0}" -gt 10 ]; then
    passed "Enter stores the text (R1's new designator redrawn: $DIFF pixels) and moves down"
  else
    failed "Enter moved down but R1's new designator looks the same"
  fi
else
  failed "Enter did not move the current cell down"
fi

# Fill-down: Up to the edited cell, then the keypad's "+".
xdotool key Up
sleep 0.3
xdotool key KP_Add
sleep 0.4
if within 30 on_row1; then
  # Left makes "Old Designator" current: the new designators show on white.
  xdotool key Left
  sleep 0.4
  shoot
  cell_shot "$WORK/shot.png" "$ROW1" "$WORK/r2_after.png"
  cell_shot "$WORK/shot.png" "$ROW0" "$WORK/r1_now.png"
  DIFF=$(changed "$WORK/r2_before.png" "$WORK/r2_after.png")
  # The filled cell reads as the edited one with its number stepped: it
  # differs from its old "R2" and from "Q7" above it, in a few pixels only.
  ABOVE=$(changed "$WORK/r1_now.png" "$WORK/r2_after.png")
  if [ "${DIFF:-0}" -gt 10 ] && [ "${ABOVE:-0}" -gt 0 ] && [ "$ABOVE" -lt "$DIFF" ]; then
    passed "the keypad's \"+\" fills the cell below (redrawn: $DIFF pixels; $ABOVE pixels from the cell above)"
  else
    failed "the fill-down did not write the cell below (${DIFF:-?} pixels changed, ${ABOVE:-?} from the cell above)"
  fi
else
  failed "the keypad's \"+\" did not move the current cell down"
fi
finish_checks
