#!/bin/sh
# A schematic symbol as a librarian makes it, checked on a private X server
# by the pixels of screenshots: "File", "New", "New Schematic Symbol..." and
# the "Create New Schematic Symbol" dialog open a symbol window; "Insert",
# "Straight Line" and two clicks draw a line; "Save As" writes it into a new
# library "*.p3l"; a new start opens the symbol again from the recently-used
# list with its line drawn. Between, "Symbol", "Edit Pin Table...", "Add
# Pins..." and a double click on the new row put a pin on the mouse: its
# square follows the mouse and a click puts it down; our reader finds the
# pin placed in the saved library; the save lists the symbol's failed
# check (the pin has neither gate nor function) in "DRC Results". Then a
# new symbol's tab reads "New Schematic Symbol", wider than the tab of a new
# schematic after it.
#   usage: xvfb_symbol_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_symbol_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_symbol_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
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
wait_for 50 "no Create New Schematic Symbol dialog" window_focused "^Create New Schematic Symbol$"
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

PIN_X=$((VX + VW / 2)) PIN_Y=$((VY + 2 * VH / 3))
# A point below it, where the mouse goes after the pin is put down.
FOLLOW_X=$((VX + VW / 2)) FOLLOW_Y=$((VY + VH - 40))
shoot
bare=$(count_other $((PIN_X - 60)) $((PIN_Y - 60)) 120 120)
follow_bare=$(count_other $((FOLLOW_X - 30)) $((FOLLOW_Y - 30)) 60 60 FFFFFF)

# Symbol, Edit Pin Table: Add Pins with 1, and a double click on the new
# row's "Placed" cell ends the dialog with the pin on the mouse.
focus_frame
xdotool key alt+s
sleep 0.6
xdotool key p
wait_for 100 "Edit Pin Table did not open the Pin Editor" window_named "^Pin Editor \(0 Pins\)$"
sleep 0.5
D=$(xdotool search --name "^Pin Editor \(0 Pins\)$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
xdotool mousemove $((D_X + 35 * D_WIDTH / 314)) $((D_Y + 181 * D_HEIGHT / 195)) click 1
wait_for 100 "Add New Pins did not open" window_focused "^Add New Pins$"
sleep 0.3
xdotool type --delay 30 1
xdotool key Return
wait_for 50 "the Pin Editor does not count the new pin" window_named "^Pin Editor \(1 Pins\)$"
sleep 0.5
xdotool mousemove $((D_X + 276 * D_WIDTH / 314)) $((D_Y + 40)) click --repeat 2 --delay 80 1
wait_for 50 "the double click did not end the Pin Editor" no_window_named "^Pin Editor"
echo "passed: the Pin Editor added a pin and handed it to the mouse"
focus_frame

# The pin's square rides on the mouse, on the grid point next to it: pixels
# other than the white cross hairs appear around the mouse.
pixels_at_pin() {
  shoot
  count_other $((PIN_X - 60)) $((PIN_Y - 60)) 120 120 "$@"
}
xdotool mousemove $((VX + 30)) $((VY + 30))
sleep 0.5
away=$(pixels_at_pin FFFFFF)
xdotool mousemove "$PIN_X" "$PIN_Y"
sleep 0.5
riding=$(pixels_at_pin FFFFFF)
cp "$WORK/shot.png" "$WORK/pin_ghost.png"
[ "$riding" -gt $((away + 20)) ] || fail "no pin square at the mouse ($riding pixels there, $away with the mouse away)"
echo "passed: the pin's square follows the mouse ($away pixels away, $riding under it)"
xdotool click 1
sleep 0.5
# Put down, the square no longer follows the mouse (when the click did not
# take, it rides to the point below and the pixels there say so).
xdotool mousemove "$FOLLOW_X" "$FOLLOW_Y"
sleep 0.5
shoot
following=$(count_other $((FOLLOW_X - 30)) $((FOLLOW_Y - 30)) 60 60 FFFFFF)
[ "$following" -le $((follow_bare + 20)) ] ||
  fail "the click did not put the pin down: its square follows the mouse ($following pixels there, $follow_bare before)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
placed=$(pixels_at_pin)
cp "$WORK/shot.png" "$WORK/pin_placed.png"
[ "$placed" -gt $((bare + 20)) ] || fail "nothing stands where the pin was put down ($placed pixels, $bare before)"
echo "passed: the click put the pin down ($placed pixels where it stands, $bare before; the mouse moved on alone)"

# File, Save As: a new library and the symbol's name.
LIBRARY="$WORK/Symbols.p3l"
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the symbol" window_focused "^Save Schematic Symbol As$"
xdotool key ctrl+a
xdotool type --delay 10 Amp
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Schematic Symbol As$"
wait_for 50 "no library written" test -s "$LIBRARY"
echo "passed: Save As wrote the library"
# The pin has neither gate nor function: the check the symbol is saved with
# lists that in "DRC Results" once it is written.
wait_for 100 "the failed check of the saved symbol was not listed" window_named "^DRC Results$"
press_enter_in "^DRC Results$"
echo "passed: \"DRC Results\" listed the saved symbol's failed check"
"$PROJECTGEN" pins "$LIBRARY" Amp >"$WORK/pins" || fail "the saved symbol could not be read"
cat "$WORK/pins"
grep -q '^pin 1 -\{0,1\}[0-9][0-9]* -\{0,1\}[0-9][0-9]* ' "$WORK/pins" || fail "the saved symbol holds no placed pin 1"
echo "passed: our reader finds pin 1 placed in the saved library"
focus_frame
sleep 0.5
exit_program

# A new start: File, &1 opens the symbol again with its line.
reopen_newest
again=$(drawn_pixels)
[ "$again" -gt $((empty + 1000)) ] || fail "the reopened symbol shows no line ($again pixels)"
echo "passed: the recently-used entry opened the symbol again, its line drawn"
cp "$WORK/shot.png" "$WORK/reopened.png"

# A new symbol's tab names its kind in words, "New Schematic Symbol": wider
# than the tab of a new schematic ("New Schematic") that follows it, where a
# type code's number ("New 25") would be narrower. Each tab's width is what
# it adds to the tab bar.
tabs_width() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
  shoot
  tab_bar_width
}
tabs_grown() { [ "$(tabs_width)" -gt "$1" ]; }
before=$(tabs_width)
new_item m "Create New Schematic Symbol" document
poll_for 50 tabs_grown "$before" || fail "no tab for the new symbol ($before pixels of tabs)"
with_symbol=$(tabs_width)
open_file_menu document
xdotool key n
sleep 0.3
xdotool key s
poll_for 100 tabs_grown "$with_symbol" || fail "no tab for the new schematic ($with_symbol pixels of tabs)"
with_schematic=$(tabs_width)
symbol_tab=$((with_symbol - before)) schematic_tab=$((with_schematic - with_symbol))
[ "$symbol_tab" -gt "$schematic_tab" ] ||
  fail "the new symbol's tab ($symbol_tab pixels) is not wider than the new schematic's ($schematic_tab): not \"New Schematic Symbol\""
echo "passed: the new symbol's tab names its kind ($symbol_tab pixels, the new schematic's $schematic_tab)"
cp "$WORK/line.png" "$WORK/shot.png"
finish_checks
