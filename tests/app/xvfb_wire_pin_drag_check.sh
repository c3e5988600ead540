#!/bin/sh
# A wire leg dragged off a pin stays joined to it, on a private X server: the
# README's first schematic (pl3_projectgen firstschematic: R1, R2 and C1
# wired; the VOUT wire runs down from R2's second pin and along to C1's)
# opened through the explorer, every step saved and listed (pl3_projectgen
# listing):
#   - "Edit", "Edit", a click on the upright VOUT leg below its name and a
#     click two steps right: the leg stands two steps right, the leg along
#     to C1 follows its lower end, and a wire joins R2's second pin to the
#     leg's upper end, drawn on the screen; the pin is no widow;
#   - Backspace gives back the design as before the drag, Shift+Backspace
#     as after it;
#   - Backspace, then the leg's upper end alone taken below the pin and put
#     two steps right: the end leaves the pin, and no wire joins them.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_wire_pin_drag_check.png in OUTPUT_DIR.
#   usage: xvfb_wire_pin_drag_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_wire_pin_drag_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_wire_pin_drag_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
# R2's second pin, where the VOUT leg starts.
set -- $(awk '$1 == "pin" && $2 == "R2" && $3 == 2 { print $4, $5 }' "$WORK/listing.0")
PINX=$1 PINY=$2
[ -n "$PINY" ] || fail "the listing gives no second pin of R2"
# wire_between FILE X1 Y1 X2 Y2: a wire of the listing runs between the points.
wire_between() {
  awk -v a="$2 $3" -v b="$4 $5" '$1 == "wire" { p = $2 " " $3; q = $4 " " $5
      if ((p == a && q == b) || (p == b && q == a)) found = 1 }
    END { exit !found }' "$WORK/$1"
}
wire_between listing.0 "$PINX" "$PINY" "$PINX" $((PINY + 8 * STEP)) ||
  fail "the VOUT leg does not run down from R2's second pin as written"

saved_as before
# The leg's middle holds the VOUT name: the click is a step below it, where
# the leg is taken whole.
LEGX=$(sx "$PINX") LEGY=$(sy $((PINY + 5 * STEP)))
choose_from_menu 109 Edit e
click_at "$LEGX" "$LEGY"
# The program sets the pointer on the point it took the leg by.
set -- $(pointer_at)
glide "$1" "$2" $(($1 + 30)) "$2"
xdotool click 1
mouse_away
NEWX=$((PINX + 2 * STEP))
# leg_moved FILE: the leg stands two steps right in the listing. The click
# is done once the saved design shows it; the checks judge the last listing.
leg_moved() { wire_between "$1" "$NEWX" "$PINY" "$NEWX" $((PINY + 8 * STEP)); }
saved_showing 50 dragged leg_moved dragged
if leg_moved dragged; then
  passed "the leg stands two steps right"
else
  failed "the leg was not moved two steps right"
fi
if wire_ends_at dragged "$PINX" "$PINY"; then
  passed "a wire still ends on R2's second pin"
else
  failed "no wire ends on R2's second pin after the drag (before, then after):"
  diff "$WORK/before" "$WORK/dragged"
fi
if wire_between dragged "$PINX" "$PINY" "$NEWX" "$PINY"; then
  passed "a wire joins the pin to the leg's upper end"
else
  failed "no wire joins R2's second pin to the leg's upper end"
fi
# The joining wire is drawn: wire red half way between the pin and the leg.
shoot
set -- $(sx $((PINX + STEP))) $(sy "$PINY")
if [ "$(count_colour $(($1 - 3)) $(($2 - 1)) 7 3 FF0000)" -gt 0 ]; then
  passed "the joining wire is drawn"
else
  failed "no wire is drawn between the pin and the leg"
fi
undo_redo "the drag" before dragged

# The leg's upper end alone, taken a step below the pin and put two steps
# right: the end goes where it is put, and no wire joins it to the pin.
view_key BackSpace
ENDY=$(sy $((PINY + STEP)))
choose_from_menu 109 Edit e
click_at "$LEGX" "$ENDY"
set -- $(pointer_at)
glide "$1" "$2" $(($1 + 30)) "$2"
xdotool click 1
mouse_away
end_moved() { wire_between end_moved "$NEWX" "$PINY" "$PINX" $((PINY + 8 * STEP)); }
saved_showing 50 end_moved end_moved
if end_moved && ! wire_ends_at end_moved "$PINX" "$PINY"; then
  passed "the upper end taken alone left the pin, with no wire back to it"
else
  failed "the upper end taken alone did not go where it was put (before, then after):"
  diff "$WORK/before" "$WORK/end_moved"
fi
shoot
finish_checks
