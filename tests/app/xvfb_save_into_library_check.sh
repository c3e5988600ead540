#!/bin/sh
# "Save As" of new schematic symbols into one library, on a private X server
# with xdotool:
#   - the first makes the library "Parts.p3l" with AMP;
#   - the second, into the library that now exists, asks no question about
#     the file (it only takes the item in) and goes on to its name: BUF is
#     added beside AMP;
#   - a third named AMP asks "AMP already exists. Do you want to replace
#     it?"; No keeps the stored AMP.
# Our reader lists each item from the library after.
#   usage: xvfb_save_into_library_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_save_into_library_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_save_into_library_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_save_into_library_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
NAMING="Save Schematic Symbol As"
# A new symbol with one pin added in its Pin Editor (so that items differ).
new_symbol_with_pins() {
  new_item m "Create New Schematic Symbol" ${1:-}
  open_pin_table
  add_pins_in_editor "$2"
  pin_editor_button ok
  wait_for 50 "the Pin Editor stayed after OK" no_window_named "^Pin Editor"
}
pins_of() { "$PROJECTGEN" pins "$LIBRARY" "$1" 2>/dev/null | grep -c '^pin '; }

start_xvfb
start_program
new_symbol_with_pins "" 1
save_item_into "$LIBRARY" AMP "$NAMING"
[ "$(pins_of AMP)" = 1 ] && passed "Save As made the library with AMP" || fail "AMP is not in the new library"

new_symbol_with_pins document 2
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
if poll_for 50 window_focused "^$NAMING$"; then
  passed "Save As into the existing library asked no question about the file"
else
  failed "Save As into the existing library did not go on to the item's name"
  BOX=$(xdotool getwindowfocus)
  answer_box "$BOX" Return
  wait_for 50 "no name asked for the item" window_focused "^$NAMING$"
fi
xdotool key ctrl+a
xdotool type --delay 10 BUF
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^$NAMING$"
added() { [ "$(pins_of BUF)" = 2 ]; }
if poll_for 50 added && [ "$(pins_of AMP)" = 1 ]; then
  passed "BUF went into the library beside AMP"
else
  failed "the library holds AMP with $(pins_of AMP) pins and BUF with $(pins_of BUF)"
fi

# The same name again: the question names the item, and No keeps it.
new_symbol_with_pins document 3
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the third symbol" window_focused "^$NAMING$"
xdotool key ctrl+a
xdotool type --delay 10 AMP
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^$NAMING$"
if poll_for 50 window_named "^Pelmora3$"; then
  BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
  shoot
  passed "saving under AMP again asked before replacing it"
  answer_box "$BOX" n
else
  failed "saving under AMP again asked nothing"
fi
[ "$(pins_of AMP)" = 1 ] && passed "No kept the stored AMP" || failed "AMP now has $(pins_of AMP) pins"
finish_checks
