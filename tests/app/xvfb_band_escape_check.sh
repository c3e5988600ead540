#!/bin/sh
# A rectangle (a band) being dragged over the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1 wired, packaged, net names
# VIN, VOUT and GND), given up before the button is let go, on a private X
# server, checked by the pixels of screenshots and by the saved design
# listed before and after (pl3_projectgen listing):
#   - pressed above and left of the whole circuit and dragged below and right
#     of it, Escape with the button still held: the band's rectangle goes at
#     once; the release takes nothing (a click elsewhere afterwards moves
#     nothing) and the view stays where it was;
#   - the same band ended by a right click (pressed and released) while the
#     left button is held: the same, and the right click does not centre the
#     view as a right click on an idle view does.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_band_escape_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_band_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_band_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_band_escape_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}
# The band from 20 pixels inside the view's top left corner to 20 inside its
# bottom right: every item of the page lies inside it.
X0=$((VX + 20)) Y0=$((VY + 20)) X1=$((VX + VW - 20)) Y1=$((VY + VH - 20))
# Pixels along the band's left edge (a strip about it, clear of the
# cross-hair's lines, which stand at the mouse) that differ from the view
# before the press.
left_edge_changes() { changed_between "$WORK/before.png" "$WORK/shot.png" $((X0 - 6)) $((Y0 + 20)) 13 $((Y1 - Y0 - 40)); }
band_gone() {
  shoot
  [ "$(left_edge_changes)" -eq 0 ]
}

# give_up WHAT KEYS...: the band dragged, given up by the input (an xdotool
# command), then let go; checked as the header says.
give_up() {
  way=$1
  shift
  focus_frame
  mouse_off_view
  cp "$WORK/shot.png" "$WORK/before.png"
  xdotool mousemove "$X0" "$Y0"
  sleep 0.3  # a person's pace: the view sees the mouse arrive before the press
  xdotool mousedown 1
  glide "$X0" "$Y0" "$X1" "$Y1"
  shoot
  SHOWN=$(left_edge_changes)
  if [ "${SHOWN:-0}" -gt 10 ]; then
    passed "$way: the band is drawn while it is dragged ($SHOWN pixels along its left edge)"
  else
    failed "$way: no band is drawn while it is dragged ($SHOWN pixels along its left edge)"
  fi
  xdotool "$@"
  if poll_for 30 band_gone; then
    passed "$way, the button still held: the band's rectangle is gone"
  else
    failed "$way, the button still held: the band's rectangle is still drawn ($(left_edge_changes) pixels along its left edge)"
  fi
  xdotool mouseup 1
  sleep 0.4  # what the release would take has nothing to wait on but the next step
  # With nothing in hand a move and a click on the empty page change nothing;
  # with the band's items in hand they would be put down moved.
  glide "$X1" "$Y1" $((X1 - 45)) $((Y1 - 30))
  xdotool click 1
  sleep 0.4
  mouse_off_view
  if [ "$(changed_between "$WORK/before.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -eq 0 ]; then
    passed "$way: the view is as it was before the band (nothing taken, nothing moved, not panned)"
  else
    failed "$way: the view is not as it was before the band"
  fi
  saved_as given_up
  same_listing "$way, the release and a click" "$WORK/listing.0" "$WORK/given_up"
}

give_up "Escape" key Escape
give_up "a right click" click 3
finish_checks
