#!/bin/sh
# A BOM script that asks for the bill of materials' fields, run from the
# "Bill Of Materials" submenu of a new board (a board has no schematic to
# keep the choice), checked on a private X server by the pixels of
# screenshots: the "Bill Of Materials" dialog is shown all the same, its
# "Available fields" list holding DESIGNATOR and VALUE and its "Output
# fields" list empty; Cancel closes it and the script gets nothing back
# (it writes the number of values pl.getbomfields returned into a file).
#   usage: xvfb_bom_fields_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_bom_fields_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_bom_fields_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

mkdir -p "$WORK/install/Scripts/bom"
cat >"$WORK/install/Scripts/bom/fields check.lua" <<EOF
local count = select('#', pl.getbomfields())
local file = io.open("$WORK/returned", "w")
file:write(count)
file:close()
EOF

start_xvfb
use_install_folder "$WORK/install"
start_program
new_board

# File, Export, Bill Of Materials, the script's entry.
run_first_bom_script
find_dialog "^Bill Of Materials$"
# The two lists stand side by side over most of the dialog's height: the
# output list in its left half, the available list in its right half, their
# entries from the top. The top of their insides (white, borders left out)
# holds the field names' ink.
LIST_Y=$((D_Y + D_HEIGHT * 13 / 100))
LIST_H=$((D_HEIGHT * 25 / 100))
# The dialog is read once its available list is drawn (a busy machine paints
# it a while after the window shows).
lists_drawn() {
  shoot
  OUTPUT_INK=$(count_other $((D_X + D_WIDTH * 4 / 100)) "$LIST_Y" $((D_WIDTH * 30 / 100)) "$LIST_H" FFFFFF)
  AVAILABLE_INK=$(count_other $((D_X + D_WIDTH * 59 / 100)) "$LIST_Y" $((D_WIDTH * 30 / 100)) "$LIST_H" FFFFFF)
  # Both lists painted: the available one shows its fields, the output one
  # its white inside (its entries' ink, if any, is a small part of it).
  [ "${AVAILABLE_INK:-0}" -gt 100 ] &&
    [ "${OUTPUT_INK:-0}" -lt $((D_WIDTH * 30 / 100 * LIST_H / 4)) ]
}
within 100 lists_drawn
check_dialog_drawn 500
echo "list ink: output $OUTPUT_INK, available $AVAILABLE_INK"
[ "${AVAILABLE_INK:-0}" -gt 100 ] && passed "the available list holds the fixed fields" ||
  failed "the available list is empty"
[ "${OUTPUT_INK:-1}" -eq 0 ] && passed "the output list is empty" || failed "the output list holds something"

focus_window "$D"
xdotool key Escape
wait_for 50 "the Bill Of Materials dialog stayed after Escape" no_window_named "^Bill Of Materials$"
wait_for 100 "the script did not finish" test -s "$WORK/returned"
[ "$(cat "$WORK/returned")" = 0 ] && passed "the script got nothing back" ||
  failed "the script got $(cat "$WORK/returned") values back"
finish_checks
