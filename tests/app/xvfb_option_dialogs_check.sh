#!/bin/sh
# The board's colour palette and the corner radius as a designer sets them,
# checked on a private X server by the pixels of screenshots. A board made by
# pl3_projectgen is opened through the explorer; then, with the mouse and keys
# through xdotool:
#   - "Config", "Colours..." opens "Configure Colours": a 4 x 4 grid of the
#     sixteen layer colours, row by row in their bit order;
#   - a double click on the sixth cell opens the colour chooser on it; a green
#     of its basic colours and OK repaint that cell green, and OK keeps it:
#     the dialog opened again shows the green cell and the others as before;
#   - "Tools", "Set Corner Radius..." opens "Set Corner Radius"; 0.5 in mm
#     and OK, then the dialog opened again shows something else; 25 in thou
#     and OK, and it shows again exactly what it showed first.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_option_dialogs_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_option_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_option_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_option_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_option_dialogs_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Colours.p3p"
"$PROJECTGEN" ratsnest "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"

start_xvfb
start_program
open_through_explorer "$PROJECT"

# The layer colours in bit order, as RRGGBB.
PALETTE="FF0000 0000FF 00FF00 FFFF00 FF00FF 00FFFF 7A5891 58917A FF1393 1413BC 780016 FFD4AA 09A364 F101E1 F1DDE1 F8E2AA"
CHOSEN=00C000

# A drop-down of the menu bar at x, then the item of a key letter (a letter
# that two items share only moves to the first: Enter then chooses it).
menu_item() {
  focus_frame
  xdotool mousemove "$1" $((Y + 9)) click 1
  wait_for 150 "the menu at x $1 did not open" menu_shown "$1"
  xdotool key "$2"
  sleep 0.3
  [ -n "${3:-}" ] && xdotool key Return
}
# The geometry of a window of a caption, as DX DY DW DH.
dialog_geometry() {
  D=$(xdotool search --name "$1" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D/')"
  DX=$DX DY=$DY DW=$DWIDTH DH=$DHEIGHT
}
# The bounding box of one colour in a part of the last screenshot, as
# "w h x y" (x and y on the screen): x y w h colour.
colour_box() {
  box=$(convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#$5" -fill white -opaque "#$5" \
    -format "%@" info: 2>/dev/null)
  w=${box%%x*} rest=${box#*x}
  h=${rest%%+*} rest=${rest#*+}
  echo "$w $h $(($1 + ${rest%%+*})) $(($2 + ${rest#*+}))"
}

# ---- Configure Colours: the grid of the sixteen layer colours ---------------------------------------
CONFIG=$((X + 66))
open_colours() {
  menu_item "$CONFIG" c shared
  wait_for 100 "no Configure Colours dialog" window_named "^Configure Colours$"
  sleep 0.5
  dialog_geometry "^Configure Colours$"
  focus_window "$D"
  shoot
}
# The centre of grid cell n, from the first cell's box (bit 0 is red).
cell_x() { echo $((CX + ($1 % 4) * CW + CW / 2)); }
cell_y() { echo $((CY + ($1 / 4) * CH + CH / 2)); }
# Every cell in its colour; the sixth in $1 when given.
grid_reads() {
  n=0
  for c in $PALETTE; do
    [ $n -eq 5 ] && [ -n "${1:-}" ] && c=$1
    got=$(pixel_colour "$(cell_x $n)" "$(cell_y $n)")
    [ "$got" = "$c" ] || { echo "cell $n shows #$got, not #$c"; return 1; }
    n=$((n + 1))
  done
}

open_colours
passed "Config, Colours... opens \"Configure Colours\""
read -r CW CH CX CY <<EOF
$(colour_box "$DX" "$DY" "$DW" "$DH" FF0000)
EOF
echo "the first cell: ${CW}x${CH} at $CX,$CY"
[ "${CW:-0}" -gt 10 ] && [ "${CH:-0}" -gt 10 ] || fail "no red first cell in the dialog"
if why=$(grid_reads); then
  passed "the sixteen layer colours fill the 4 x 4 grid row by row in bit order"
else
  failed "the grid is not the layer colours: $why"
fi

# A double click on the sixth cell: the chooser, a green, OK.
xdotool mousemove "$(cell_x 5)" "$(cell_y 5)" click --repeat 2 --delay 80 1
if within 100 window_named "^Color$"; then
  passed "a double click on a cell opens the colour chooser"
else
  failed "no colour chooser after a double click on a cell"
fi
dialog_geometry "^Color$"
sleep 0.5
shoot
read -r GW GH GX GY <<EOF
$(colour_box "$DX" "$DY" "$DW" "$DH" "$CHOSEN")
EOF
[ "${GW:-0}" -gt 4 ] || fail "no green among the chooser's basic colours"
echo "the chooser ${DW}x${DH} at $DX,$DY; its green ${GW}x${GH} at $GX,$GY"
xdotool mousemove $((GX + GW / 2)) $((GY + GH / 2)) click 1
sleep 0.3
# OK stands at the chooser's lower left (Enter would press the focused cell).
xdotool mousemove $((DX + 39)) $((DY + DH - 20)) click 1
within 100 window_gone "^Color$" || failed "the chooser stayed after OK"
sleep 0.5
shoot
if why=$(grid_reads "$CHOSEN"); then
  passed "the chosen green stands in the sixth cell, the others as they were"
else
  failed "after the chooser: $why"
fi
# OK, at the dialog's upper right.
dialog_geometry "^Configure Colours$"
echo "Configure Colours ${DW}x${DH} at $DX,$DY"
xdotool mousemove $((DX + DW - 49)) $((DY + 20)) click 1
within 100 window_gone "^Configure Colours$" || failed "Configure Colours stayed after OK"
open_colours
if why=$(grid_reads "$CHOSEN"); then
  passed "after OK the palette keeps the green: the dialog opened again shows it"
else
  failed "the palette did not keep the colour: $why"
fi
cp "$WORK/shot.png" "$WORK/colours.png"
xdotool key Escape
within 100 window_gone "^Configure Colours$" || failed "Configure Colours stayed after Escape"

# ---- Set Corner Radius ------------------------------------------------------------------------------
TOOLS=$((X + 224))
open_radius() {
  menu_item "$TOOLS" r
  wait_for 100 "no Set Corner Radius dialog" window_named "^Set Corner Radius$"
  sleep 0.5
  dialog_geometry "^Set Corner Radius$"
  focus_window "$D"
  # A busy machine paints the dialog a while after it shows: the picture is
  # taken once two shots in a row agree.
  within 100 dialog_settled "$1" || true
}
# Shoots the dialog into NAME.png: 0 when it shows what the last shot showed.
dialog_settled() {
  [ -s "$WORK/$1.png" ] && cp "$WORK/$1.png" "$WORK/$1-before.png"
  shoot
  convert "$WORK/shot.png" -crop "${DW}x${DH}+${DX}+${DY}" +repage "$WORK/$1.png"
  [ -s "$WORK/$1-before.png" ] && same_picture "$1-before" "$1"
}
# The dialog, shot again into NAME.png until it shows what FIRST.png shows:
# shows_again FIRST NAME.
shows_again() {
  shoot
  convert "$WORK/shot.png" -crop "${DW}x${DH}+${DX}+${DY}" +repage "$WORK/$2.png"
  same_picture "$1" "$2"
}
# Types a radius into the selected field, then Tab to the unit buttons (the
# first, Thou, takes the focus): Down to mm, or space for Thou; then OK.
set_radius() {
  xdotool type --delay 20 "$1"
  xdotool key Tab "$2" Return
  within 100 window_gone "^Set Corner Radius$" || failed "Set Corner Radius stayed after OK with $1"
}
same_picture() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1)" = 0 ]; }

open_radius first
passed "Tools, Set Corner Radius... opens \"Set Corner Radius\""
set_radius 0.5 Down
open_radius half
if same_picture first half; then
  failed "the dialog shows the same after 0.5 mm as before"
else
  passed "after 0.5 mm and OK the dialog shows the new radius"
fi
set_radius 25 space
open_radius back
if within 50 shows_again first back; then
  passed "25 thou and OK: the dialog shows exactly what it showed first"
else
  failed "after 25 thou the dialog does not show what it showed first"
fi
xdotool key Escape
within 100 window_gone "^Set Corner Radius$" || failed "Set Corner Radius stayed after Escape"
cp "$WORK/colours.png" "$WORK/shot.png"
finish_checks
