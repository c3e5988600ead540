#!/bin/sh
# A click beside an open pick menu closes it and acts where it was made, on
# a private X server: the README's first schematic (pl3_projectgen
# firstschematic: R1, R2, C1, the GND wire ending on C1's first pin) opened
# through the explorer, the design saved and listed (pl3_projectgen listing):
#   - a click on C1's first pin, where the GND wire ends, opens the menu of
#     the items there;
#   - a click on R1's body beside it closes the menu, and no menu opens
#     again, neither where the first click was nor at the second;
#   - the second click took R1: Down and Enter move R1 a step down, and
#     nothing else changes.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_pick_menu_beside_check.png in OUTPUT_DIR.
#   usage: xvfb_pick_menu_beside_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_pick_menu_beside_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_pick_menu_beside_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
saved_as before
# menu_at X Y: the pick menu stands at the point (its top left corner there).
menu_at() { PICKX=$1 PICKY=$2 pick_menu_shown; }

focus_frame
click_at "$PIN1X" "$PIN1Y"
wait_for 50 "a click on C1's first pin opened no pick menu" menu_at "$PIN1X" "$PIN1Y"
click_at "$R1X" "$R1Y"
no_menu() { ! menu_at "$PIN1X" "$PIN1Y" && ! menu_at "$R1X" "$R1Y"; }
a_menu() { ! no_menu; }
if within 50 no_menu; then
  passed "the click beside the menu closed it"
else
  failed "the pick menu stayed after a click beside it"
fi
# A menu opened again would show in moments: it is looked for a while.
if within 20 a_menu; then
  failed "a pick menu opened again after the click beside the first"
  shoot
  cp "$WORK/shot.png" "$WORK/reopened.png"
  xdotool key Escape
  within 50 no_menu || xdotool key Escape
else
  passed "no pick menu opened again"
fi
# The click took R1, under it: Down and Enter move R1 a step down.
mouse_away
xdotool key Down
sleep 0.2  # a person's pace between the keys
xdotool key Return
sleep 0.4
saved_as after
R1Y0=$(awk '$1 == "symbol" && $2 == "R1" { print $6 }' "$WORK/before")
if awk -v y=$((R1Y0 + STEP)) '$1 == "symbol" && $2 == "R1" && $6 == y { found = 1 } END { exit !found }' \
  "$WORK/after"; then
  passed "the click beside the menu took R1: Down and Enter moved it a step down"
else
  failed "the click beside the menu did not take R1 (before, then after Down and Enter):"
  diff "$WORK/before" "$WORK/after"
fi
if [ "$(grep -v -E '^(symbol|text|pin) R1 ' "$WORK/before" | grep -v -E 'wire|label' | sort)" = \
  "$(grep -v -E '^(symbol|text|pin) R1 ' "$WORK/after" | grep -v -E 'wire|label' | sort)" ]; then
  passed "no other part changed"
else
  failed "other parts changed"
fi
[ -s "$WORK/reopened.png" ] && cp "$WORK/reopened.png" "$WORK/shot.png" || shoot
finish_checks
