#!/bin/sh
# The schematic's part keys act on the part under the pointer and on no
# other, on a private X server: the README's first schematic (pl3_projectgen
# firstschematic: R1, R2 and C1 wired and packaged) opened through the
# explorer, the design saved and listed (pl3_projectgen listing) after each
# step:
#   - F7 and F8 with the mouse on the VIN wire 20 pixels right of R1's pin 2
#     end open no attribute dialog (the wire is under the pointer, not R1);
#   - F4 there changes nothing and rings the bell: R1 stays packaged;
#   - F4 on R1's pin 2 end, where the VIN wire ends, unpackages R1;
#   - F4 on R1's body opens the packaging pop-up, whose first line is R1's
#     own instance, now free: R2's instance, which R2 uses, is not offered,
#     so that choosing that line packages R1 as R1 and leaves R2 as it was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_part_under_pointer_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_part_under_pointer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_part_under_pointer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_under_pointer_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
watch_bells
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
set -- $(layout_point part R1)
# R1's pin 2 end, 0.3 inch right of its pin 1 end, where the VIN wire starts.
PIN2X=$(($1 + 6 * STEP / ZOOM)) PIN2Y=$2
WIREX=$((PIN2X + 20)) WIREY=$PIN2Y
set -- $(layout_point body R1)
R1X=$1 R1Y=$2
R1WX=$(awk '$1 == "symbol" && $2 == "R1" { print $5 }' "$WORK/listing.0")
echo "R1's pin 2 end at $PIN2X,$PIN2Y; the wire point at $WIREX,$WIREY"

# The designator a listing gives the symbol placed at R1's place.
designator_at_r1() { awk -v x="$R1WX" '$1 == "symbol" && $5 == x { print $2 }' "$WORK/$1"; }
designator_of() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $2 }' "$WORK/$1"; }

# ---- F7 and F8 on the wire -------------------------------------------------------------------------
for key in F7 F8; do
  key_over "$WIREX" "$WIREY" "$key"
  if within 15 window_named "^Edit (Symbol|Package) Instance Attributes$"; then
    failed "$key on the VIN wire opened an attribute dialog"
    xdotool key Escape
    within 50 no_window_named "^Edit (Symbol|Package) Instance Attributes$" || fail "the dialog stayed after Escape"
  else
    passed "$key on the VIN wire opened no attribute dialog"
  fi
done

# ---- F4 on the wire ----------------------------------------------------------------------------------
mouse_away
saved_as before_wire
rung=$(bells_rung)
key_over "$WIREX" "$WIREY" F4
if [ -n "${BELLS:-}" ]; then
  if within 30 eval '[ "$(bells_rung)" -gt "$rung" ]'; then
    passed "F4 on the VIN wire rang the bell"
  else
    failed "F4 on the VIN wire rang no bell"
  fi
else
  sleep 1  # without the bell to wait for, F4 is given the time a person would
fi
mouse_away
saved_as after_wire
same_listing "F4 on the VIN wire" "$WORK/before_wire" "$WORK/after_wire"

# ---- F4 on R1's pin end --------------------------------------------------------------------------------
key_over "$PIN2X" "$PIN2Y" F4
mouse_away
saved_as pin_end
if [ "$(designator_at_r1 pin_end)" = - ]; then
  passed "F4 on R1's pin 2 end, where the VIN wire ends, unpackaged R1"
else
  failed "F4 on R1's pin 2 end did not unpackage R1 (it reads \"$(designator_at_r1 pin_end)\")"
fi

# ---- F4 on R1's body: the pop-up's first line -----------------------------------------------------------
PICKX=$R1X PICKY=$R1Y
key_over "$R1X" "$R1Y" F4
if within 50 pick_menu_shown; then
  passed "F4 on the unpackaged R1 opened the packaging pop-up"
  xdotool key Down Return
  within 50 pick_menu_gone || failed "the pop-up stayed after its first line was chosen"
else
  failed "F4 on the unpackaged R1 opened no pop-up"
fi
mouse_away
saved_as repackaged
if [ "$(designator_at_r1 repackaged)" = R1 ] && [ "$(designator_of repackaged R2)" = R2 ]; then
  passed "the pop-up's first line packaged R1 as R1, and R2 kept its package"
else
  failed "the pop-up's first line gave \"$(designator_at_r1 repackaged)\" at R1's place (R2: \"$(designator_of repackaged R2)\")"
  grep '^symbol ' "$WORK/repackaged"
fi
shoot
finish_checks
