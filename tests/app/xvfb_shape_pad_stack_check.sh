#!/bin/sh
# The shape and pad-stack editors as a designer meets them, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Shape..." asks "Create New Shape" and opens a shape window in which
# "Insert", "Straight Line" and two clicks draw a line; "New PCB Pad
# Stack..." asks "Create New Padstack" and opens a pad-stack window in which
# "Insert", "Plated Through Hole" and a click place a hole. Each is saved
# with "Save As" into a new library; a new start opens both again from the
# recently-used entries, the hole and the line drawn as they were.
#   usage: xvfb_shape_pad_stack_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_shape_pad_stack_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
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
cp "$WORK/shape.png" "$WORK/shot.png"
finish_checks
