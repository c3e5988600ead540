#!/bin/sh
# Escape closes the attributes dialog of a board's part, on a private X
# server: the README's first board (pl3_projectgen firstdesign) opened
# through the explorer, F7 over C1's body opens "Edit Symbol Attributes",
# and Escape (the keys in its list, no cell being edited) closes it as
# Cancel does; saved and listed (pl3_projectgen listing), the board is as
# it was. The schematic's attribute dialogs are driven by
# xvfb_part_values_check.sh.
#   usage: xvfb_attributes_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_attributes_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_attributes_escape_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
mouse_off_view
list_design "$WORK/before"
set -- $(awk '$1 == "part" && $2 == "C1" { print $3, $4 }' "$WORK/layout")
C1X=$(($(sx "$1") - 9)) C1Y=$(sy "$2")
focus_frame
mouse_seen_at "$C1X" "$C1Y"
xdotool key F7
find_dialog "^Edit Symbol Attributes$"
passed "F7 over C1's body opened \"Edit Symbol Attributes\""
focus_window "$D"
xdotool key Escape
if poll_for 50 window_id_gone "$D"; then
  passed "Escape closed \"Edit Symbol Attributes\""
else
  failed "Escape did not close \"Edit Symbol Attributes\""
  xdotool mousemove $((D_X + 370)) $((D_Y + 241)) click 1
  wait_for 50 "\"Edit Symbol Attributes\" stayed after Cancel" window_id_gone "$D"
fi
mouse_off_view
save_open_board_again
list_design "$WORK/after"
same_listing "F7 and Escape" "$WORK/before" "$WORK/after"
finish_checks
