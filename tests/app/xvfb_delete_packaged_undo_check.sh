#!/bin/sh
# Delete at the pointer on a packaged part frees its gate in its package
# instance, and Undo gives the part back with its gate in use again, on a
# private X server: the README's first schematic (pl3_projectgen
# firstschematic: R1, R2 of the package RES and C1 of CAP) opened through the
# explorer, every step saved and listed (pl3_projectgen listing, whose "gate"
# lines give each gate a package instance holds in use):
#   - Delete with the mouse over R1's body and nothing held: R1 is saved
#     gone, and so is R1's gate in use (its instance frees it);
#   - the Edit menu reads "Undo Delete symbol"; Backspace gives the design
#     back as before, R1's gate in use with it, and Shift+Backspace as after
#     the Delete, the gate freed again.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_delete_packaged_undo_check.png in OUTPUT_DIR,
# and XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_delete_packaged_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_delete_packaged_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_delete_packaged_undo_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
# The gates a listing's instances hold in use: gates FILE.
gates() { awk '$1 == "gate"' "$WORK/$1" | tr '\n' ';'; }
symbol_listed() { awk -v d="$2" '$1 == "symbol" && $2 == d { found = 1 } END { exit !found }' "$WORK/$1"; }

saved_as before_delete
if [ -n "$(awk '$1 == "gate" && $2 == "R1"' "$WORK/before_delete")" ]; then
  passed "R1's instance holds its gate in use as written: $(gates before_delete)"
else
  failed "R1's instance holds no gate in use as written: $(gates before_delete)"
fi

key_over "$R1X" "$R1Y" Delete
mouse_away
saved_as after_delete
if symbol_listed after_delete R1; then
  failed "Delete at the pointer left R1 in the design"
else
  passed "Delete at the pointer took R1 out"
fi
if [ -z "$(awk '$1 == "gate" && $2 == "R1"' "$WORK/after_delete")" ]; then
  passed "R1's instance freed its gate: $(gates after_delete)"
else
  failed "R1's instance still holds a gate in use after the Delete: $(gates after_delete)"
fi
check_menu_line 0 "Undo Delete symbol" "after Delete at the pointer on R1"
undo_redo "Delete at the pointer on R1" before_delete after_delete
shoot
finish_checks
