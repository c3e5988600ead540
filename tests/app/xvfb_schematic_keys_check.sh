#!/bin/sh
# The schematic's menus and dialogs driven from the keyboard, on a private X
# server: the README's first schematic (pl3_projectgen firstschematic)
# opened through the explorer, each step saved and listed (pl3_projectgen
# listing):
#   - F7 over R2, its value 22k typed into the cell, OK: saved with 22k;
#     then Alt+E opens the Edit menu and U chooses its "Undo Edit symbol
#     attributes" line, whose text marks no letter: saved, the design is
#     the one before F7;
#   - F7 over R2 again, its value cell edited (47k) and Enter, then Enter on
#     the grid's rows: the dialog's OK, saved with 47k;
#   - F7, "New Attribute", a name, Tab, a value, Enter: the grid's new row
#     shows the value in its cell (Tab left the name box); Cancel;
#   - "Tools", "Packager...", a click on its list's first row, Escape: the
#     Packager closes, the design as it was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_keys_check.png in OUTPUT_DIR.
#   usage: xvfb_schematic_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_schematic_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_keys_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
set -- $(layout_point body R2)
R2X=$1 R2Y=$2

# ---- Alt+E, U ---------------------------------------------------------------------------------
key_over "$R2X" "$R2Y" F7
edit_value_cell "Edit Symbol Instance Attributes" 0 all 22k
saved_as listing.1
check_value listing.1 R2 22k "F7 over R2"
focus_frame
xdotool mousemove "$R2X" $((R2Y + 40))
sleep 0.2
xdotool key alt+e
wait_for 150 "Alt+E opened no Edit menu" menu_shown $((X + 109))
xdotool key u
if within 30 menu_gone $((X + 109)); then
  passed "U chose a line of the Edit menu"
else
  failed "U left the Edit menu open"
  xdotool key Escape Escape
fi
saved_as listing.2
if same_sorted listing.0 listing.2; then
  passed "Alt+E, U undid F7: the design is the one before it"
else
  failed "Alt+E, U did not undo F7 (before F7, then after Alt+E, U):"
  diff "$WORK/listing.0" "$WORK/listing.2"
fi
# ---- Enter in the attributes grid --------------------------------------------------------------
# The value cell edited and Enter (the edit stored), then Enter again on the
# rows: the dialog's OK.
key_over "$R2X" "$R2Y" F7
find_dialog "^Edit Symbol Instance Attributes$"
ATTRIBUTES=$D
xdotool mousemove $((D_X + 260)) $((D_Y + 40))
sleep 0.25
xdotool click --repeat 2 --delay 120 1
sleep 0.5
xdotool key ctrl+a
xdotool type 47k
xdotool key Return
sleep 0.4  # a hand's pace between the two presses
xdotool key Return
if within 50 window_id_gone "$ATTRIBUTES"; then
  passed "Enter on the grid's rows pressed OK"
else
  failed "Enter on the grid's rows left the dialog open"
  click_in "$ATTRIBUTES" 302 241
  wait_for 100 "the attributes dialog stayed after OK" window_id_gone "$ATTRIBUTES"
fi
saved_as listing.3
check_value listing.3 R2 47k "the value typed and Enter twice"

# ---- Tab from the name of a new attribute ------------------------------------------------------
# F7, "New Attribute": a name typed, Tab, a value typed, Enter; the grid's
# new row shows the value in its value cell (ink where it stands), not the
# two run together as the name.
key_over "$R2X" "$R2Y" F7
find_dialog "^Edit Symbol Instance Attributes$"
ATTRIBUTES=$D ATX=$D_X ATY=$D_Y
click_in "$ATTRIBUTES" 54 241
find_dialog "^Enter New Attribute$"
focus_window "$D"
xdotool type --delay 10 NOTE
xdotool key Tab
xdotool type --delay 10 keep
xdotool key Return
wait_for 50 "\"Enter New Attribute\" stayed" window_gone "^Enter New Attribute$"
# The value cell of the grid's second row (18 pixels below the first).
value_ink() {
  shoot
  VALUE_INK=$(count_other $((ATX + 215)) $((ATY + 52)) 150 12 FFFFFF F0F0F0)
  [ "${VALUE_INK:-0}" -gt 20 ]
}
if within 30 value_ink; then
  passed "Tab took the keys from the name to the value: the new row shows its value ($VALUE_INK pixels)"
else
  failed "the new row's value cell is empty ($VALUE_INK pixels): Tab stayed in the name"
fi
click_in "$ATTRIBUTES" 370 241
wait_for 100 "the attributes dialog stayed after Cancel" window_id_gone "$ATTRIBUTES"

# ---- Escape in the Packager's list ---------------------------------------------------------------
# "Tools" (the menu bar's item 252 pixels in), "Packager..." (its fourth
# line); a click on the first row gives the list the keyboard.
menu_line 252 3
find_dialog "^Packages$"
PACKAGES=$D
click_in "$PACKAGES" 60 40
sleep 0.3
xdotool key Escape
if within 50 window_id_gone "$PACKAGES"; then
  passed "Escape in the Packager's list closed it"
else
  failed "Escape in the Packager's list left it open"
  click_in "$PACKAGES" 523 254
  wait_for 100 "\"Packages\" stayed after OK" window_id_gone "$PACKAGES"
fi
saved_as listing.4
same_listing "the Packager closed by Escape" "$WORK/listing.3" "$WORK/listing.4"
shoot
finish_checks
