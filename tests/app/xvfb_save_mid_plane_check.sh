#!/bin/sh
# F2 (Save) while a plane is being entered on the README's first board
# (pl3_projectgen firstdesign) on a private X server: "Planes", "Plane",
# three corners clicked below the board and the mouse moved on, then F2:
# the saved board holds one plane more, of the three corners clicked, as
# "Accept Polygon" would have stored it; nothing is left in hand.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_save_mid_plane_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_save_mid_plane_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_save_mid_plane_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_save_mid_plane_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
keep_free_bar
# The saved planes (record 8 in pl3_projectgen polygons).
planes() { "$PROJECTGEN" polygons "$PROJECT" "$ITEM" | awk '$1 == 8' | grep -c .; }
PLANES=$(planes)

# "Planes", "Plane" (its first line) by the mouse, three corners below the board.
focus_frame
xdotool mousemove $((X + 324)) $((Y + 9)) click 1
wait_for 150 "the Planes menu did not open" menu_shown $((X + 324))
xdotool mousemove $((X + 340)) $((Y + 32)) click 1
wait_for 50 "the Planes menu stayed" menu_gone $((X + 324))
three_corners_below
within 50 held_now || fail "the plane's corners put nothing in hand"

# F2 over the view: the board is written.
before=$(stat -c %.9Y "$PROJECT")
xdotool key F2
written_again() { [ "$(stat -c %.9Y "$PROJECT")" != "$before" ]; }
wait_for 100 "F2 did not save the board" written_again
if within 20 box_up; then
  failed "F2 with a plane of three corners being entered put up a box"
  answer_box "$BOX_UP" Return
fi
within 50 free_now || failed "the plane stayed in hand after F2"
# The file is closed, then read back: polled until it holds the plane.
planes_stored() { [ "$(planes 2>/dev/null)" -eq $((PLANES + 1)) ]; }
if within 100 planes_stored; then
  passed "F2 stored the plane of three corners being entered"
else
  failed "F2 dropped the plane being entered ($(planes) planes saved, $PLANES before)"
fi
finish_checks
