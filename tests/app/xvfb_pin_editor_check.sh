#!/bin/sh
# The Pin Editor of a new schematic symbol as a librarian uses it, on a
# private X server with xdotool: "Symbol", "Edit Pin Table...", "Add Pins..."
#   - a "Function" cell's drop-down opened by its arrow and closed by Escape
#     leaves the dialog answering: Cancel ends it, and what the list covered
#     is drawn again;
#   - with the functions IN and OUT in the symbol's table: a drop-down
#     closed by a click elsewhere, a typed "Name" in two rows, the second
#     row's drop-down moved onto IN by Down and closed by Escape, OUT chosen
#     by a click in row 1's dropped list, and OK: the dialog ends, and the
#     library saved after lists both pins with their names, row 1's
#     function and none for the second;
#   - a third pin, function IN, named LONGPINNAME: Shift+P ("Insert Pin")
#     shows IN under "Function" and LONGPINNAME under "Name".
#   usage: xvfb_pin_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pin_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_pin_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_pin_editor_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
new_item m "Create New Schematic Symbol"

# The part of the screen a Function cell's list drops over: below the
# Function cell of row ROW (0 when not given), down past the next row.
list_area() {
  set -- $(pin_cell_at 0 "${1:-0}")
  echo $((PE_X + 4)) $(($2 + 9)) $((PE_WIDTH * 150 / 471)) 40
}
# Double-clicks the Function cell of row ROW (0 when not given), then clicks
# the arrow at its right end; waits for the list to be drawn below it.
drop_function_list() {
  drop_row=${1:-0}
  set -- $(pin_cell_at 0 "$drop_row")
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a hand's pace before the double click
  xdotool click --repeat 2 --delay 80 1
  sleep 0.5
  set -- $(list_area "$drop_row")
  AREA="$*"
  mark_screen
  set -- $(pin_cell_at 0 "$drop_row")
  xdotool mousemove $((PE_X + PE_WIDTH * 140 / 471)) "$2" click 1
  set -- $AREA
  wait_for 50 "the Function cell's arrow dropped no list" settled_in "$@"
}

# ---- Escape on a dropped list, then Cancel ---------------------------------------------------
open_pin_table
add_pins_in_editor 8
wait_for 50 "the Pin Editor does not count 8 pins" window_named "^Pin Editor \(8 Pins\)$"
sleep 0.3
shoot
cp "$WORK/shot.png" "$WORK/closed.png"
drop_function_list
cp "$WORK/shot.png" "$WORK/dropped.png"
[ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/closed.png" "$WORK/dropped.png" "$XVFB_SHOTS/"
xdotool key Escape
sleep 0.3
pin_editor_button cancel
if poll_for 50 no_window_named "^Pin Editor"; then
  passed "Escape closed the dropped list and Cancel ended the Pin Editor"
else
  fail "the Pin Editor does not answer Cancel after Escape closed a dropped Function list"
fi
# The list is no longer drawn where it dropped (the symbol's view is there now).
list_gone() { shoot; [ "$(changed_between "$WORK/dropped.png" "$WORK/shot.png" $AREA)" -gt 0 ]; }
poll_for 50 list_gone && passed "the dropped list went with the dialog" ||
  failed "the dropped list is still drawn after the Pin Editor ended"
# The program goes on: the menus answer and the Pin Editor opens again.
open_pin_table
passed "the Pin Editor opens again"

# ---- A click elsewhere closes the list; Names typed are kept ---------------------------------
# The symbol's functions first ("Symbol", "Edit Function Table...").
pin_editor_button cancel
wait_for 50 "the Pin Editor stayed after Cancel" no_window_named "^Pin Editor"
alt_menu s f
add_functions_in_table IN OUT
open_pin_table
add_pins_in_editor 2
wait_for 50 "the Pin Editor does not count 2 pins" window_named "^Pin Editor \(2 Pins\)$"
sleep 0.3
drop_function_list
# A click on row 1's Group cell closes the list; the dialog goes on.
set -- $(pin_cell_at 1 1)
xdotool mousemove "$1" "$2" click 1
sleep 0.3
set -- $(pin_cell_at 2 0)
xdotool mousemove "$1" "$2"
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 40 INA
xdotool key Return
sleep 0.3
# Enter moved to row 1's Name: typing starts its editor.
xdotool type --delay 40 INB
xdotool key Return
sleep 0.3
# Escape takes nothing the keys highlighted: the second row's Function
# (empty) dropped, Down onto IN, Escape. The saved second pin has no
# function (below).
drop_function_list 1
xdotool key Down
sleep 0.3
xdotool key Escape
# The list is gone: what it covered is drawn as before it dropped (but for
# the edge of the closed cell's editor, a few pixels at most).
list_closed() { shoot; [ "$(changed_between "$WORK/marked.png" "$WORK/shot.png" $(list_area 1))" -lt 60 ]; }
wait_for 50 "Escape left the second row's list drawn" list_closed
# A choice closes the list: row 1's Function dropped and OUT clicked (the
# list holds the empty entry, IN and OUT below the cell; OUT the third).
drop_function_list
set -- $(pin_cell_at 0 0)
xdotool mousemove "$1" $(($2 + 47)) click 1
sleep 0.5
pin_editor_button ok
if poll_for 50 no_window_named "^Pin Editor"; then
  passed "after a click closed the list the Pin Editor ended with OK"
else
  fail "the Pin Editor does not answer OK after a click elsewhere closed a dropped list"
fi

# Save As into a new library; our reader lists the pins with their names.
LIBRARY="$WORK/Pins.p3l"
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the symbol" window_focused "^Save Schematic Symbol As$"
xdotool key ctrl+a
xdotool type --delay 10 Named
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Schematic Symbol As$"
wait_for 50 "no library written" test -s "$LIBRARY"
"$PROJECTGEN" pins "$LIBRARY" Named >"$WORK/pins" || fail "the saved symbol could not be read"
cat "$WORK/pins"
names=$(awk '$1 == "pin" { for (i = 3; i < NF; i++) if ($i == "name") print $(i + 1) }' "$WORK/pins" | tr '\n' ' ')
[ "$names" = "INA INB " ] && passed "the Names typed into the grid are the saved pins' names" ||
  failed "the saved pins are named '$names', not 'INA INB '"
functions=$(awk '$1 == "pin" { for (i = 3; i < NF; i++) if ($i == "function") print $(i + 1) }' "$WORK/pins" | tr '\n' ' ')
[ "$functions" = "OUT - " ] &&
  passed "the function chosen in the dropped list is the saved pin's, and Escape took none for the second" ||
  failed "the saved pins' functions are '$functions', not 'OUT - ' (the second row's list was left by Escape)"

# ---- Shift+P: the unplaced pins under "Function", "Gates" and "Name" -------------------------
# A third pin, function IN, named LONGPINNAME. Shift+P over the view opens
# "Insert Pin", its rows in the order of the pins' functions: IN's first,
# the short function under "Function" and the long name under "Name". The
# save's "DRC Results" (no pin is placed) is answered first.
poll_for 50 window_named "^DRC Results$" && press_enter_in "^DRC Results$"
open_pin_table
add_pins_in_editor 1
wait_for 50 "the Pin Editor does not count 3 pins" window_named "^Pin Editor \(3 Pins\)$"
sleep 0.3
choose_pin_function 2 1
type_pin_cell 2 2 LONGPINNAME
pin_editor_button ok
wait_for 50 "the Pin Editor stayed after OK" no_window_named "^Pin Editor"
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool key shift+p
find_dialog "^Insert Pin$"
# Row 0's cells: the ink's width from the cell's left edge.
row_ink() {
  shoot
  ROW_Y=$((D_Y + D_HEIGHT * 33 / 231))
  FUNCTION_INK=$(last_ink_column $((D_X + D_WIDTH * 12 / 381)) "$ROW_Y" $((D_WIDTH * 100 / 381)) 13)
  NAME_INK=$(last_ink_column $((D_X + D_WIDTH * 228 / 381)) "$ROW_Y" $((D_WIDTH * 130 / 381)) 13)
  [ "${FUNCTION_INK:-0}" -gt 0 ] && [ "${NAME_INK:-0}" -gt 0 ]
}
poll_for 30 row_ink || echo "note: row 0 of Insert Pin was not seen written"
[ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/shot.png" "$XVFB_SHOTS/insert_pin.png"
if [ "${FUNCTION_INK:-0}" -gt 0 ] && [ "$FUNCTION_INK" -lt 30 ] && [ "${NAME_INK:-0}" -gt 50 ]; then
  passed "Insert Pin shows the function IN under \"Function\" and the name LONGPINNAME under \"Name\""
else
  failed "Insert Pin's first row has $FUNCTION_INK pixels of ink under \"Function\" and $NAME_INK under \"Name\": not the function IN and the name LONGPINNAME"
fi
answer_box "$(xdotool search --name "^Insert Pin$" | head -n 1)" Escape || fail "Insert Pin stayed after Escape"
finish_checks
