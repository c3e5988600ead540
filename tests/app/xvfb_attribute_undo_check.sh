#!/bin/sh
# A part's value changed with F7 on the README's first board (pl3_projectgen
# firstdesign: parts placed from the netlist, which carry no attributes of
# their own) and taken back, on a private X server, the board saved and
# listed with pl3_projectgen (listing and netlist) after every step:
#   - F7 over C1's body, the "Value" cell double-clicked, 330n typed, OK: the
#     netlist's C1 and C1's own attributes read 330n;
#   - Undo (Backspace): the board and its netlist list exactly as before the
#     edit (C1 again without attributes of its own);
#   - Redo (Shift+Backspace): the edit back, as OK left it;
#   - F7 over C1 again and Cancel: the board lists as before the dialog.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_attribute_undo_check.png in OUTPUT_DIR.
#   usage: xvfb_attribute_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_attribute_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_attribute_undo_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
xy() { echo "$(sx "$1") $(sy "$2")"; }

# The board saved and listed as NAME: its items and its netlist, together.
board_listed() {
  save_open_board_again
  listed "$WORK/$1.txt"
  "$PROJECTGEN" netlist "$PROJECT" "$ITEM" >>"$WORK/$1.txt" || fail "the saved board's netlist could not be read"
}
board_listed before
set -- $(xy $(listed_part_at "$WORK/before.txt" C1))
C1X=$1 C1Y=$2

# F7 with the mouse by C1's body opens its attributes; sets D, D_X, D_Y.
open_c1_attributes() { dialog_by_key $((C1X - 9)) "$C1Y" F7 "^Edit Symbol Attributes - C1$"; }

# ---- F7, the value changed, OK --------------------------------------------------------------------
open_c1_attributes
# The grid's first row is "Value" (the netlist's, shown as the part's own).
xdotool mousemove $((D_X + 250)) $((D_Y + 39)) click --repeat 2 --delay 120 1
sleep 0.5 # a hand's pace: the cell's editor opens before the keys
xdotool key ctrl+a
xdotool type --delay 20 330n
xdotool key Return
sleep 0.3
xdotool mousemove $((D_X + 302)) $((D_Y + 241)) click 1
wait_for 50 "the attributes dialog stayed after OK" window_gone "^Edit Symbol Attributes - C1$"
board_listed edited
if grep -q "^component C1 .*VALUE=330n" "$WORK/edited.txt" && grep -q "^attributes C1 .*VALUE=330n" "$WORK/edited.txt"; then
  passed "OK gives C1 and the netlist's C1 the value 330n"
else
  failed "after OK C1 reads: $(grep ' C1 ' "$WORK/edited.txt" | grep 'VALUE' | tr '\n' ';')"
fi

# ---- Undo and Redo --------------------------------------------------------------------------------
view_key BackSpace
board_listed undone
same_listing "Undo of the value edited with F7" "$WORK/before.txt" "$WORK/undone.txt"
view_key shift+BackSpace
board_listed redone
same_listing "Redo of the value edited with F7" "$WORK/edited.txt" "$WORK/redone.txt"

# ---- F7 and Cancel --------------------------------------------------------------------------------
view_key BackSpace
open_c1_attributes
xdotool key Escape
wait_for 50 "the attributes dialog stayed after Escape" window_gone "^Edit Symbol Attributes - C1$"
board_listed cancelled
same_listing "F7 closed by Escape" "$WORK/before.txt" "$WORK/cancelled.txt"

exit_program
finish_checks
