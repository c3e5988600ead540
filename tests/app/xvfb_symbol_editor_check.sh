#!/bin/sh
# A schematic symbol as a librarian makes it, checked on a private X server
# by the pixels of screenshots: "File", "New", "New Schematic Symbol..." and
# the "Create New Schematic Symbol" dialog open a symbol window; "Insert",
# "Straight Line" and two clicks draw a line; "Save As" writes it into a new
# library "*.p3l"; a new start opens the symbol again from the recently-used
# list with its line drawn.
#   usage: xvfb_symbol_editor_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_symbol_editor_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_symbol_editor_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# White pixels of the view: the symbol's lines draw white on its black
# background (the cross hairs add a row and a column, the grid a few dots).
drawn_pixels() {
  shoot
  count_colour "$VX" "$VY" "$VW" "$VH" FFFFFF
}

# "&Insert" of a maximised symbol window's bar.
INSERT_X=${INSERT_X:-197}
open_insert_menu() {
  focus_frame
  xdotool mousemove $((X + INSERT_X)) $((Y + 9)) click 1
  wait_for 150 "the Insert menu did not open" menu_shown $((X + INSERT_X))
}

start_xvfb
start_program
open_file_menu
xdotool key n
sleep 0.3
xdotool key m
wait_for 50 "no Create New Schematic Symbol dialog" window_named "^Create New Schematic Symbol$"
xdotool type --delay 10 "Test amplifier"
xdotool key Return
wait_for 50 "the new-object dialog stayed" no_window_named "^Create New Schematic Symbol$"
sleep 1
find_view
echo "passed: New Schematic Symbol made a symbol window (view ${VW}x${VH} at $VX,$VY)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
empty=$(drawn_pixels)

# Insert, Straight Line, two clicks.
open_insert_menu
xdotool key l
sleep 0.4
MIDY=$((VY + VH / 3))
click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt $((empty + 1000)) ] || fail "no line drawn in the view ($drawn pixels, $empty before)"
cp "$WORK/shot.png" "$WORK/line.png"
echo "passed: Insert, Straight Line and two clicks drew a line ($drawn pixels)"

# File, Save As: a new library and the symbol's name.
LIBRARY="$WORK/Symbols.p3l"
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the symbol" window_named "^Save Schematic Symbol As$"
xdotool key ctrl+a
xdotool type --delay 10 Amp
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Schematic Symbol As$"
wait_for 50 "no library written" test -s "$LIBRARY"
echo "passed: Save As wrote the library"
focus_frame
sleep 0.5
exit_program

# A new start: File, &1 opens the symbol again with its line.
reopen_newest
again=$(drawn_pixels)
[ "$again" -gt $((empty + 1000)) ] || fail "the reopened symbol shows no line ($again pixels)"
echo "passed: the recently-used entry opened the symbol again, its line drawn"
cp "$WORK/shot.png" "$WORK/reopened.png"
cp "$WORK/line.png" "$WORK/shot.png"
finish_checks
