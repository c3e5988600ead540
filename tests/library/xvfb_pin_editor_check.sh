#!/bin/sh
# The Pin Editor as a designer uses it, on a private X server: the driver
# shows it over a symbol of two pins whose next pin number is 6. With the
# mouse and keys through xdotool, "Add Pins..." asks "Add New Pins", 3 is
# typed and accepted; the caption then counts 5 pins and the grid draws three
# more rows (the white of their cells); OK writes the pins, which the driver
# lists afterwards. Shown again, a double click on the "Placed" cell of an
# unplaced pin's row ends it with 1, the pin placed at the cursor and the
# window placing it (edit mode 51).
#   usage: xvfb_pin_editor_check.sh DRIVER [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
DRIVER=${1:?usage: xvfb_pin_editor_check.sh DRIVER [OUTPUT_DIR]}
OUT=${2:-.}
SHOT=xvfb_pin_editor_check.png
. "$(dirname "$0")/../app/xvfb_support.sh"

# Starts the driver and waits for its Pin Editor: D and its geometry D_*.
show_pin_editor() {
  "$DRIVER" >"$WORK/program.out" 2>&1 &
  PROGRAM_PID=$!
  find_dialog "^Pin Editor \(2 Pins\)$"
}

start_xvfb
show_pin_editor
echo "dialog ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y"
# Dialog units to screen pixels: the dialog is 314 by 195 units.
at_x() { echo $((D_X + $1 * D_WIDTH / 314)); }
at_y() { echo $((D_Y + $1 * D_HEIGHT / 195)); }
# The grid's rows, below its header, above its scroll bar.
GX=$(at_x 9) GW=$((D_WIDTH * 296 / 314))
GY=$(at_y 20) GH=$((D_HEIGHT * 125 / 195))
shoot
before=$(count_colour "$GX" "$GY" "$GW" "$GH" FFFFFF)

# "Add Pins...", 7 to 63 units across, 174 to 188 down.
xdotool mousemove "$(at_x 35)" "$(at_y 181)" click 1
wait_for 100 "Add New Pins did not open" window_focused "^Add New Pins$"
sleep 0.3
xdotool type --delay 30 3
xdotool key Return
if within 50 window_named "^Pin Editor \(5 Pins\)$"; then passed "the caption counts the three pins added"
else failed "the caption did not become \"Pin Editor (5 Pins)\""; fi
sleep 0.5
shoot
after=$(count_colour "$GX" "$GY" "$GW" "$GH" FFFFFF)
# Each row is a line of white cells over the grey below the last row: three
# rows of about 18 pixels across the grid's width.
echo "white pixels in the grid's rows: $before with two pins, $after after adding three"
if [ "${after:-0}" -gt "$((${before:-0} + 3 * 15 * GW * 9 / 10))" ]; then passed "the grid draws three more rows"
else failed "the grid does not show three more rows ($before, $after white pixels)"; fi

# OK, 143 to 193 units across, 174 to 188 down.
xdotool mousemove "$(at_x 168)" "$(at_y 181)" click 1
if within 50 program_ended; then passed "OK closed the Pin Editor"
else failed "the Pin Editor stayed open after OK"; fi
cat "$WORK/program.out"
grep -q "^result -1$" "$WORK/program.out" && passed "the dialog ended with -1" || failed "the dialog's result was not -1"
pins=$(sed -n 's/^pin \([0-9]*\).*/\1/p' "$WORK/program.out" | sort -n | tr '\n' ' ')
[ "$pins" = "1 2 6 7 8 " ] && passed "the design holds pins 1, 2, 6, 7 and 8" || failed "the design holds pins: $pins"

# Again, and a double click on the first row's "Placed" cell (rows of 18
# pixels below the header, in the pins' order: CLK, pin 1, comes first).
show_pin_editor
xdotool mousemove "$(at_x 276)" $((D_Y + 40)) click --repeat 2 --delay 80 1
if within 50 program_ended; then passed "the double click closed the Pin Editor"
else failed "the Pin Editor stayed open after the double click"; fi
cat "$WORK/program.out"
grep -q "^result 1$" "$WORK/program.out" && passed "the dialog ended with 1" || failed "the dialog's result was not 1"
grep -q "^mode 51$" "$WORK/program.out" && passed "the window places the pin" || failed "the window is not placing a pin"
grep -q "^pin 1 CLK placed$" "$WORK/program.out" && grep -q "^pin 2 DATA unplaced$" "$WORK/program.out" &&
  passed "CLK is placed, DATA is not" || failed "the double-clicked row's pin was not the one placed"
finish_checks
