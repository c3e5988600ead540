#!/bin/sh
# The shape and pad-stack editors as a designer meets them, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Shape..." asks "Create New Shape" and opens a shape window in which
# "Insert", "Straight Line" and two clicks draw a line; "New PCB Pad
# Stack..." asks "Create New Padstack" and opens a pad-stack window in which
# "Insert", "Plated Through Hole" and a click place a hole. Each is saved
# with "Save As" into a new library; a new start opens both again from the
# recently-used entries, the hole and the line drawn as they were.
# Then a pad made from nothing: a shape of one rectangle on its origin,
# checked (Shift+F9) and saved; a pad stack that puts that shape on its top,
# inner and bottom copper and a hole, all on its origin, checked and saved;
# in a new PCB symbol "Insert", "Pad..." with that pad stack, put down by a
# click: the saved symbol, listed by our reader (pl3_projectgen pads), holds
# the pad where it was put down, and the view draws its copper.
#   usage: xvfb_shape_pad_stack_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_shape_pad_stack_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_shape_pad_stack_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_shape_pad_stack_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
new_item h "Create New Shape"
echo "passed: New PCB Shape made a shape window (view ${VW}x${VH} at $VX,$VY)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
[ "$(drawn_pixels)" -lt 50 ] || fail "the new shape is not empty"
choose_from_insert l
MIDY=$((VY + VH / 2))
click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 100 ] || fail "no line drawn in the shape ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/shape.png"
echo "passed: Insert, Straight Line and two clicks drew a line in the shape ($drawn pixels)"

# File, Save As: a new library named in the save dialog and the item's name
# in its own dialog: save_item_as LIBRARY CAPTION NAME.
save_item_as() {
  open_save_dialog
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no name asked in \"$2\"" window_focused "^$2$"
  xdotool key ctrl+a
  xdotool type --delay 10 "$3"
  xdotool key Return
  wait_for 50 "the \"$2\" dialog stayed" no_window_named "^$2$"
  wait_for 50 "no library written" test -s "$1"
  focus_frame
  sleep 0.5
}
save_item_as "$WORK/Shapes.p3l" "Save Shape As" Edge
echo "passed: Save As wrote the shape into a new library"

new_item t "Create New Padstack" document
echo "passed: New PCB Pad Stack made a pad-stack window (view ${VW}x${VH} at $VX,$VY)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
[ "$(drawn_pixels)" -lt 50 ] || fail "the new pad stack is not empty"
choose_from_insert t
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 20 ] || fail "no hole placed in the pad stack ($drawn pixels)"
echo "passed: Insert, Plated Through Hole and a click placed a hole ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/pad_stack.png"
save_item_as "$WORK/Stacks.p3l" "Save Pad Stack As" Via
echo "passed: Save As wrote the pad stack into a new library"
exit_program

# A new start. The recently-used list holds the pad stack (saved last) first
# and the shape second; the last entry before "Exit" is opened first, and
# opening an entry brings it to the top, so the same keys open the other.
reopen_newest
again=$(drawn_pixels)
[ "$again" -gt 1000 ] || fail "the reopened shape shows no line ($again pixels)"
echo "passed: the recently-used list opened the shape again, its line drawn ($again pixels)"
focus_frame
open_last_recent document
again=$(drawn_pixels)
[ "$again" -gt 20 ] && [ "$again" -lt 1000 ] ||
  fail "the reopened pad stack does not show its hole alone ($again pixels)"
echo "passed: the recently-used list opened the pad stack again, its hole drawn ($again pixels)"

# ---- A pad made from nothing ------------------------------------------------------------------

MM=1440000
COPPER=FF0000  # top copper as the pad-stack and symbol editors draw it
copper_in_view() {
  shoot
  count_colour "$VX" "$VY" "$VW" "$VH" "$COPPER"
}
copper_drawn() { [ "$(copper_in_view)" -gt 200 ]; }

# The shape: "Insert", "Rectangle" and a click on its origin, in the middle
# of the new view.
focus_frame
new_item h "Create New Shape" document
choose_from_insert r
click_at $((VX + VW / 2)) $((VY + VH / 2))
xdotool key Escape
check_library_item
save_item_as "$WORK/Squares.p3l" "Save Shape As" Square
echo "passed: a shape of one rectangle checked and saved"

# The pad stack: each piece is put on its origin by "Goto Origin" (Shift+O,
# the mouse taken there) and Enter. "T" ("Top Copper...") asks for the
# shape once; "I" and "B" put the same shape on the inner and bottom copper;
# "Insert", "Plated Through Hole" makes the hole.
new_item t "Create New Padstack" document
# The mouse starts in the view's corner, so its going shows Shift+O taken.
mouse_left_corner() { [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" != "x:$((VX + 12)) y:$((VY + 12))" ]; }
on_origin() {
  focus_frame
  xdotool mousemove $((VX + 12)) $((VY + 12))
  sleep 0.2  # a hand's pace
  mark_screen
  xdotool key shift+o
  wait_for 50 "Goto Origin left the mouse where it stood" mouse_left_corner
  within 30 view_settled || echo "note: the cross-hair was not seen at the origin"
}
for key in t i b; do
  on_origin
  mark_screen
  xdotool key "$key"
  if [ "$key" = t ]; then
    pick_from "$WORK/Squares.p3l" 0 || fail "\"Top Copper...\" offered no library of shapes"
    focus_frame
    within 50 view_settled || echo "note: the shape was not seen on the mouse"
  fi
  # "I" and "B" take the shape at once, as the keys come: drawn under the
  # top copper's, it may change no pixel to wait for.
  xdotool key Return
  xdotool key Escape
done
choose_from_insert t
on_origin
xdotool key Return
xdotool key Escape
check_library_item
save_item_as "$WORK/SquarePads.p3l" "Save Pad Stack As" SquarePad
"$PROJECTGEN" padstack "$WORK/SquarePads.p3l" SquarePad >"$WORK/stack" || fail "the saved pad stack could not be read"
sed 's/^/  /' "$WORK/stack"
echo "passed: a pad stack of that shape on three copper layers and a hole checked and saved"
# The box a pad is drawn and picked by goes with the pad stack: it covers
# the copper of its layers.
set -- $(awk '$1 == "stored" { print $3, $4, $5, $6 }' "$WORK/stack") \
  $(awk '$1 == "layer" && $2 == 1 { print $7, $8, $9, $10; exit }' "$WORK/stack")
if [ $# -eq 8 ] && [ "$1" -le "$5" ] && [ "$2" -le "$6" ] && [ "$3" -ge "$7" ] && [ "$4" -ge "$8" ]; then
  passed "the saved pad stack carries a box round its copper"
else
  failed "the saved pad stack's box does not hold its copper: $*"
fi

# The footprint: "Insert", "Pad..." with that pad stack, put down by a click
# a fifth of a millimetre down and right of the middle of the new view (the
# grid point 699 mm on both axes).
new_item y "Create New PCB Symbol" document
PX=$((VX + VW / 2 + 20)) PY=$((VY + VH / 2 + 20))
focus_frame
xdotool mousemove "$PX" "$PY"
sleep 0.3  # a hand's pace
insert_pad_from "$WORK/SquarePads.p3l"
if poll_for 20 window_named "^Load And Insert Pad Definition$"; then
  fail "\"Pad...\" refused the pad stack made in its window as not checked"
fi
click_at "$PX" "$PY"
xdotool key Escape
mouse_off_view
if poll_for 50 copper_drawn; then
  passed "the pad put down in the new footprint is drawn ($(copper_in_view) pixels of copper)"
else
  failed "the pad put down in the new footprint is not drawn ($(copper_in_view) pixels of copper)"
fi
cp "$WORK/shot.png" "$WORK/footprint.png"
save_item_as "$WORK/Parts.p3l" "Save Symbol As" SQ1
"$PROJECTGEN" pads "$WORK/Parts.p3l" SQ1 >"$WORK/pads" || fail "the saved footprint could not be read"
sed 's/^/  /' "$WORK/pads"
# Where it was put down: 699 mm on both axes, a millimetre either way
# allowed for the snap.
WANT=$((699 * MM))
near_want() { [ $(($1 - WANT)) -ge -$MM ] && [ $(($1 - WANT)) -le $MM ]; }
set -- $(awk '$1 == "pad" { print $2, $3 }' "$WORK/pads")
if [ $# -eq 2 ] && near_want "$1" && near_want "$2"; then
  passed "the footprint holds its pad where it was put down ($1 $2)"
else
  failed "the footprint's pad is stored at \"$*\", not by $WANT $WANT where it was put down"
fi

# A pad stack saved without its check, and "Pad..." with it in a new
# footprint: the refusal "Load And Insert Pad Definition" stands, and clicks
# in the footprint's view behind it do nothing (its idle tool would start a
# line at each); the footprint, saved after the box is answered, holds no
# line and no pad.
new_item t "Create New Padstack" document
on_origin
xdotool key t
pick_from "$WORK/Squares.p3l" 0 || fail "\"Top Copper...\" offered no library of shapes"
focus_frame
within 50 view_settled || echo "note: the shape was not seen on the mouse"
xdotool key Return
xdotool key Escape
save_item_as "$WORK/Unchecked.p3l" "Save Pad Stack As" RAW
new_item y "Create New PCB Symbol" document
focus_frame
xdotool mousemove "$PX" "$PY"
sleep 0.3  # a hand's pace
insert_pad_from "$WORK/Unchecked.p3l"
wait_for 100 "the pad stack never checked was not refused" window_named "^Load And Insert Pad Definition$"
passed "\"Pad...\" refused the pad stack never checked"
BOX=$(xdotool search --name "^Load And Insert Pad Definition$" | head -n 1)
for step in 0 1 2 3; do
  xdotool mousemove $((VX + VW / 4 + step * 40)) $((VY + VH / 4 + (step % 2) * 60)) click 1
  sleep 0.3  # a hand's pace
done
window_named "^Load And Insert Pad Definition$" || failed "the refusal went with a click behind it"
answer_box "$BOX" Return || fail "the refusal stayed after Enter"
focus_frame
xdotool key Escape
save_item_as "$WORK/Parts.p3l" "Save Symbol As" NONE
"$PROJECTGEN" pads "$WORK/Parts.p3l" NONE >"$WORK/none" || fail "the footprint saved after the refusal could not be read"
sed 's/^/  /' "$WORK/none"
if grep -q '^line \|^pad ' "$WORK/none"; then
  failed "clicks behind the refusal drew into the footprint"
else
  passed "the footprint behind the refusal took no click"
fi
cp "$WORK/footprint.png" "$WORK/shot.png"
exit_without_saving
finish_checks
