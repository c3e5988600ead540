#!/bin/sh
# The property grid as a user meets it, on a private X server: the driver
# shows a grid whose category "Tool" is folded (rows Tool, Output, Run).
#   - a click on Tool's glyph unfolds it: two more rows are drawn;
#   - a click on the drop button of "Shape" opens the pop-up list below it,
#     a second click on the box closes it with no change; opened again, a
#     double click on "Square" takes it and the driver hears the change;
#   - a click on the value of "Diameter", the text typed over and Enter: the
#     driver hears the new text.
# The last screenshot is kept as xvfb_property_grid_check.png in OUTPUT_DIR.
#   usage: xvfb_property_grid_check.sh DRIVER [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
DRIVER=${1:?usage: xvfb_property_grid_check.sh DRIVER [OUTPUT_DIR]}
OUT=${2:-.}
SHOT=xvfb_property_grid_check.png
. "$(dirname "$0")/../app/xvfb_support.sh"

start_xvfb
"$DRIVER" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 300 "the grid did not open" window_named "^Property Grid$"
sleep 0.5
G=$(xdotool search --name "^Property Grid$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$G" | sed 's/^/G_/')"
echo "grid window ${G_WIDTH}x${G_HEIGHT} at $G_X,$G_Y"
# The client's rows are 16 pixels high; the value column starts at 114.
row_y() { echo $((G_Y + 16 * $1 + 8)); }
# Pixels of the rows' area unlike the list's own empty ground (the colour
# below the last row): how much of it the rows cover.
rows_drawn() {
  shoot
  ground=$(pixel_colour $((G_X + 200)) $((G_Y + G_HEIGHT - 10)))
  count_other "$G_X" "$G_Y" "$G_WIDTH" 120 "$ground"
}
heard() { grep -q "^$1\$" "$WORK/program.out"; }
# The part of the window under the Shape row, where the pop-up opens, kept
# from the last screenshot under a name.
keep_below() {
  convert "$WORK/shot.png" -crop "200x40+$((G_X + 130))+$((G_Y + 50))" +repage "$WORK/$1.png" 2>/dev/null
}
differ() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | sed 's/[^0-9].*//'; }

BEFORE=$(rows_drawn)
xdotool mousemove $((G_X + 5)) "$(row_y 0)" click 1
# A sanitizer build on a loaded machine takes its time to repaint: each step
# waits up to five seconds for what it expects.
unfolded() { AFTER=$(rows_drawn); [ "${AFTER:-0}" -gt $((${BEFORE:-0} + 500)) ]; }
within 50 unfolded && passed "unfolding Tool draws its two rows ($BEFORE -> $AFTER pixels)" ||
  failed "unfolding Tool drew no more rows ($BEFORE -> $AFTER pixels)"

# Shape is the third row now; its drop button at the row's right end.
rows_drawn >/dev/null
keep_below shut
xdotool mousemove $((G_X + G_WIDTH - 6)) "$(row_y 2)" click 1
# The pop-up stands below the row, over the rows and the ground there.
popup_open() { rows_drawn >/dev/null; keep_below open; [ "$(differ shut open)" -gt 200 ]; }
within 50 popup_open && passed "the drop button opened the pop-up below the row ($(differ shut open) pixels)" ||
  failed "the drop button changed nothing below the row"
# A second click on the box closes it again without a change. (Choosing in the pop-up is checked
# headless, tests/ui/property_grid_test.cpp.)
xdotool mousemove $((G_X + G_WIDTH - 6)) "$(row_y 2)" click 1
popup_closed() { rows_drawn >/dev/null; keep_below closed; [ "$(differ shut closed)" -eq 0 ]; }
within 50 popup_closed && passed "a second click on the box closed the pop-up" ||
  failed "the pop-up stayed after a second click ($(differ shut closed) pixels differ)"
grep -q "^changed Tool.Shape" "$WORK/program.out" && failed "closing the pop-up reported a change" ||
  passed "closing the pop-up changed nothing"
# Opened again: its second row, "Square", about 22 pixels below the box (rows
# of about 14), double-clicked.
xdotool mousemove $((G_X + G_WIDTH - 6)) "$(row_y 2)" click 1
within 50 popup_open || failed "the pop-up did not open again"
xdotool mousemove $((G_X + 160)) $((G_Y + 48 + 22)) click --repeat 2 --delay 80 1
if within 50 heard "changed Tool.Shape Square"; then passed "a double click in the pop-up took \"Square\""
else failed "the driver heard no change of Tool.Shape: $(cat "$WORK/program.out")"; fi

# Diameter, the second row: its value clicked, typed over, Enter. No window
# manager hands the keyboard back to the grid's window when the pop-up goes;
# the test does, as one would.
xdotool windowfocus "$G" 2>/dev/null
sleep 0.2
xdotool mousemove $((G_X + 200)) "$(row_y 1)" click 1
sleep 0.5
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "1.2 mm"
xdotool key Return
if within 50 heard "changed Tool.Diameter 1.2 mm"; then passed "the typed diameter reached the owner"
else failed "the driver heard no new diameter: $(cat "$WORK/program.out")"; fi
# Enter again on the same text tells nobody.
xdotool key Return
sleep 0.5
[ "$(grep -c '^changed Tool.Diameter' "$WORK/program.out")" -eq 1 ] && passed "an unchanged text is not reported" ||
  failed "an unchanged text was reported: $(cat "$WORK/program.out")"
shoot
finish_checks
