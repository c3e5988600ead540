#!/bin/sh
# A bus drawn right after packaging a symbol by its key, on a private X
# server, checked by the saved design listed (pl3_projectgen listing). The
# design is pl3_projectgen firstschematic's (R1, R2 and C1 wired and
# packaged), opened through the explorer. With the mouse on R1's body:
#   - F4 unpackages R1 (no pop-up); F4 again shows the packaging pop-up,
#     whose first entry, the freed "R1 - RES", packages it again;
#   - "Insert", "Bus", a click on an empty point, the mouse moved on, a
#     second click and Escape: the saved page holds the bus between the two
#     points, and R1 is packaged as before;
#   - "Insert", "Wire" drawn the same way below it holds a wire too.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_bus_after_package_check.png in OUTPUT_DIR.
#   usage: xvfb_bus_after_package_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_bus_after_package_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_bus_after_package_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
set -- $(layout_point body R1)
BX=$1 BY=$2
set -- $(layout_point part C1)
C1X=$1 C1Y=$2
set -- $(awk '$1 == "part" && $2 == "C1" { print $3, $4 }' "$WORK/layout")
C1WX=$1 C1WY=$2

# The pop-up's face (#F0F0F0) filling a box below and right of the mouse.
popup_shown() {
  shoot
  [ "$(count_colour $((BX + 4)) $((BY + 4)) 100 40 F0F0F0)" -gt 2000 ]
}
popup_gone() { ! popup_shown; }
f4_on_r1() {
  focus_frame
  xdotool mousemove "$BX" "$BY"
  sleep 0.3
  xdotool key F4
}

f4_on_r1
# A pop-up, were it to come, stands within a second: looked for that long.
if poll_for 10 popup_shown; then
  xdotool key Escape
  failed "F4 on the packaged R1 showed the pop-up"
else
  passed "F4 on the packaged R1 unpackaged it without a pop-up"
fi
f4_on_r1
if within 50 popup_shown; then
  # The first entry: the freed package "R1 - RES".
  xdotool key Down Return
  within 30 popup_gone || failed "the pop-up stayed after the choice"
  passed "F4 on the unpackaged R1 showed the pop-up; its first entry chosen"
else
  failed "F4 on the unpackaged R1 showed no pop-up"
fi
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
save_open_board_again
list_design "$WORK/repackaged"
if cmp -s "$WORK/listing.0" "$WORK/repackaged"; then
  passed "R1 is packaged again as it was"
else
  failed "R1 is not packaged again as it was:"
  diff "$WORK/listing.0" "$WORK/repackaged"
fi

# Five steps below C1, from three steps left of it to three right: empty.
Y1=$((C1Y + 5 * STEP / ZOOM))
X1=$((C1X - 3 * STEP / ZOOM)) X2=$((C1X + 3 * STEP / ZOOM))
WY1=$((C1WY + 5 * STEP)) WX1=$((C1WX - 3 * STEP)) WX2=$((C1WX + 3 * STEP))
draw_line() {
  click_at "$X1" "$1"
  glide "$X1" "$1" "$X2" "$1"
  click_at "$X2" "$1"
  xdotool key Escape
  sleep 0.3
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}
choose_from_menu 211 Insert b
draw_line "$Y1"
save_open_board_again
list_design "$WORK/bus"
echo "buses now:"
grep '^bus ' "$WORK/bus"
if grep -q "^bus $WX1 $WY1 $WX2 $WY1\$\|^bus $WX2 $WY1 $WX1 $WY1\$" "$WORK/bus"; then
  passed "the first bus after packaging is drawn between the two clicks"
else
  failed "no bus from $WX1,$WY1 to $WX2,$WY1 after packaging"
fi
grep -v '^bus ' "$WORK/bus" | cmp -s "$WORK/listing.0" - ||
  failed "the bus changed more of the page than the bus"

Y2=$((Y1 + 2 * STEP / ZOOM)) WY2=$((WY1 + 2 * STEP))
choose_from_menu 211 Insert w
draw_line "$Y2"
save_open_board_again
list_design "$WORK/wire"
if grep -q "^wire $WX1 $WY2 $WX2 $WY2\$\|^wire $WX2 $WY2 $WX1 $WY2\$" "$WORK/wire"; then
  passed "a wire drawn the same way below it is there too"
else
  failed "no wire from $WX1,$WY2 to $WX2,$WY2"
fi
shoot
finish_checks
