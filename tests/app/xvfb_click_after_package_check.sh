#!/bin/sh
# After F4, a click with nothing in hand takes the part under it and packages
# or unpackages nothing, on a private X server: the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1, each packaged) opened
# through the explorer, every step saved and listed (pl3_projectgen listing):
#   - F4 over R1 unpackages it; F4 over R1 again opens the packaging pop-up,
#     and Escape closes it;
#   - a click on C1's body, Down and Enter: C1 is moved a step down and is
#     still packaged, with its designator; R2 is as it was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_click_after_package_check.png in OUTPUT_DIR.
#   usage: xvfb_click_after_package_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_click_after_package_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_click_after_package_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
# symbol_line FILE WHO: the listing's symbol line of the part (designator, or
# "-" and its place for an unpackaged one).
symbol_line() { awk -v d="$2" '$1 == "symbol" && $2 == d' "$WORK/$1"; }

# F4 is done once the saved design shows R1 without its package.
r1_unpackaged() { [ -z "$(symbol_line unpackaged R1)" ]; }
key_over "$R1X" "$R1Y" F4
mouse_away
saved_showing 50 unpackaged r1_unpackaged || fail "F4 over R1 did not unpackage it: $(symbol_line unpackaged R1)"
PICKX=$R1X PICKY=$R1Y
key_over "$R1X" "$R1Y" F4
wait_for 50 "F4 over the unpackaged R1 opened no pop-up" pick_menu_shown
xdotool key Escape
within 50 pick_menu_gone || xdotool key Escape
mouse_away
saved_as escaped

focus_frame
click_at "$C1X" "$C1Y"
mouse_away
xdotool key Down
sleep 0.2  # a person's pace between the keys
xdotool key Return
C1Y0=$(symbol_line escaped C1 | awk '{ print $6 }')
# Enter is done once the saved design shows C1 a step lower; the checks
# below judge the last listing whether it came or not.
c1_stepped_down() { [ "$(symbol_line clicked C1 | awk '{ print $6 }')" = $((C1Y0 + STEP)) ]; }
saved_showing 50 clicked c1_stepped_down
case "$(symbol_line clicked C1)" in
  "") failed "the click on C1 unpackaged it (before, then after):"
      diff "$WORK/escaped" "$WORK/clicked" ;;
  *) passed "C1 is still packaged after the click" ;;
esac
if c1_stepped_down; then
  passed "the click took C1: Down and Enter moved it a step down"
else
  failed "the click did not take C1: $(symbol_line clicked C1)"
fi
if [ "$(symbol_line clicked R2)" = "$(symbol_line escaped R2)" ] &&
  [ "$(awk '$1 == "text" && $2 == "C1" && $3 == "designator"' "$WORK/clicked" | wc -l)" -eq 1 ]; then
  passed "R2 is as it was and C1 keeps its designator"
else
  failed "R2 changed or C1 lost its designator"
fi
shoot
finish_checks
