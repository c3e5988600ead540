#!/bin/sh
# Wires joined to a rectangle of mixed items stay joined when the rectangle
# is turned in hand, on a private X server: the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1 wired, the VIN name in the
# middle of the wire from R1 to R2) opened through the explorer, every step
# saved and listed (pl3_projectgen listing):
#   - a rectangle round R2 and the VIN name (the VIN wire runs out of it to
#     R1, the VOUT wire down to C1), "." and Enter with the mouse where the
#     rectangle left it: R2 stands turned, and a wire still ends on each of
#     its pins, as the wires on a part turned alone do;
#   - Backspace gives back the design as before the turn, Shift+Backspace
#     as after it;
#   - the rectangle taken again, turned and let go with Escape: the design
#     as before.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_group_turn_wires_check.png in OUTPUT_DIR.
#   usage: xvfb_group_turn_wires_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_group_turn_wires_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_group_turn_wires_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
# The VIN name stands between R1's second pin and R2's first.
set -- $(awk '$1 == "label" && $2 == "netname" && $NF == "VIN" { print $3, $4 }' "$WORK/listing.0")
NAMEX=$1 NAMEY=$2
[ -n "$NAMEY" ] || fail "the listing gives no VIN name"
set -- $(awk '$1 == "pin" && $2 == "R2" && $3 == 2 { print $4 }' "$WORK/listing.0")
R2END=$1
[ -n "$R2END" ] || fail "the listing gives no second pin of R2"

# The rectangle: from a step left of the name (R1's pin stays out) to a step
# right of R2, from three steps above the pins' line to two below (R2's
# texts in, the VOUT name and C1 out).
saved_as before
band $(sx $((NAMEX - STEP))) $(sy $((NAMEY - 3 * STEP))) $(sx $((R2END + STEP))) $(sy $((NAMEY + 2 * STEP)))
# The program has set the pointer on what it holds: the keys act there.
xdotool key period
sleep 0.3
xdotool key Return
sleep 0.5
mouse_away
saved_as turned
if [ "$(awk '$1 == "symbol" && $2 == "R2" { print $7 }' "$WORK/turned")" = 0 ]; then
  passed "R2 stands turned"
else
  failed "R2 was not turned (before, then after):"
  diff "$WORK/before" "$WORK/turned"
fi
loose=0
for pin in 1 2; do
  set -- $(awk -v p="$pin" '$1 == "pin" && $2 == "R2" && $3 == p { print $4, $5 }' "$WORK/turned")
  if wire_ends_at turned "$1" "$2"; then
    passed "a wire still ends on R2's pin $pin after the turn"
  else
    failed "no wire ends on R2's pin $pin after the turn"
    loose=1
  fi
done
[ "$loose" = 0 ] || diff "$WORK/before" "$WORK/turned"
undo_redo "the turn" before turned

# The same rectangle turned and let go with Escape: the design as before.
view_key BackSpace
saved_as back
band $(sx $((NAMEX - STEP))) $(sy $((NAMEY - 3 * STEP))) $(sx $((R2END + STEP))) $(sy $((NAMEY + 2 * STEP)))
xdotool key period
sleep 0.3
xdotool key Escape
sleep 0.5
mouse_away
saved_as dropped
same_listing "Escape after the turn" "$WORK/back" "$WORK/dropped"
shoot
finish_checks
