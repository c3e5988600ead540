#!/bin/sh
# A keepout and a turned designator on the README's first board
# (pl3_projectgen firstdesign), on a private X server, the board saved and
# listed with pl3_projectgen listing before and after:
#   - R1's designator taken from the pick menu, turned by "." and put down
#     by Enter: the listing gives each designator the angle it reads at, and
#     R1's differs by a quarter turn from before, nothing else changed;
#   - "Insert", "Keepout", "Keepout", three corners clicked and "Options",
#     "Accept Polygon": the Edit menu's first line reads "Undo Insert Polygon
#     Keepout", pixel for pixel, and the listing holds the keepout (type 41)
#     with its three corners where they were clicked.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_keepout_listing_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_keepout_listing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_keepout_listing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_keepout_listing_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
. "$(dirname "$0")/xvfb_schematic_steps.sh"
keep_free_bar
listed "$WORK/listing.0"
xy() { echo "$(sx "$1") $(sy "$2")"; }
# The angle a listing gives WHO's designator: designator_angle FILE WHO.
designator_angle() { awk -v d="$2" '$1 == "text" && $2 == d && $3 == "designator" { print $6 }' "$1"; }
is_angle() { echo "$1" | grep -Eq '^[0-9]+(\.[0-9]+)?$'; }

# ---- A designator turned -------------------------------------------------------------------------
BEFORE=$(designator_angle "$WORK/listing.0" R1)
if is_angle "$BEFORE"; then
  passed "the listing gives R1's designator its angle ($BEFORE)"
else
  failed "the listing gives R1's designator no angle: $(grep '^text R1 designator ' "$WORK/listing.0")"
fi
if take_from_menu "R1's designator" $(xy $(listed_designator_at "$WORK/listing.0" R1)) 0; then
  view_changes 50 "\".\" did not turn R1's designator in hand" xdotool key period
  xdotool key Return
  within 50 free_now || failed "Enter did not put R1's designator down"
  save_open_board
  listed "$WORK/listing.1"
  AFTER=$(designator_angle "$WORK/listing.1" R1)
  turn=$(awk -v a="${BEFORE:-x}" -v b="${AFTER:-x}" 'BEGIN {
      if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) { print "none"; exit }
      d = (b - a) % 360; if (d < 0) d += 360; print d }')
  if [ "$turn" = 90 ] || [ "$turn" = 270 ]; then
    passed "R1's designator turned by \".\" is listed a quarter turn round ($BEFORE -> $AFTER)"
  else
    failed "R1's designator turned by \".\" is listed at $AFTER, not a quarter turn from $BEFORE"
  fi
  # Only R1's designator line changed.
  if [ "$(grep -v '^text R1 designator ' "$WORK/listing.0")" = "$(grep -v '^text R1 designator ' "$WORK/listing.1")" ]; then
    passed "turning R1's designator changed nothing else in the listing"
  else
    failed "turning R1's designator changed more than its line:"
    diff "$WORK/listing.0" "$WORK/listing.1"
  fi
fi

# ---- A keepout entered ---------------------------------------------------------------------------
listed "$WORK/listing.1"
grep -q '^keepout ' "$WORK/listing.1" && failed "the first board lists a keepout before one was entered"
keep_free_bar
choose_insert k
xdotool key Return
sleep 0.4  # a person's pace: the menus close, then the first corner
AX=$((VX + VW / 2 - 60)) AY=$((VY + 60))
BX=$((VX + VW / 2 + 60)) BY=$((VY + 60))
CX=$((VX + VW / 2 + 60)) CY=$((VY + 130))
click_at "$AX" "$AY"
click_at "$BX" "$BY"
click_at "$CX" "$CY"
xdotool mousemove $((VX + VW / 2 - 60)) $((VY + 130))
within 50 held_now || failed "the keepout's corners put nothing in hand"
accept_polygon 115
within 50 free_now || failed "\"Accept Polygon\" left the keepout in hand"
check_menu_line 0 "Undo Insert Polygon Keepout" "after a keepout was entered"
save_open_board
listed "$WORK/listing.2"
KEEPOUT=$(grep '^keepout ' "$WORK/listing.2")
echo "listed: $KEEPOUT"
# Each click a corner of the keepout as the view shows it, within a step of
# the board's grid (1 mm: a corner lands on the grid point nearest the
# click).
GRID=1440000
corners_at_clicks() {
  echo "$KEEPOUT" | awk -v z="$ZOOM" -v ox="$ORIGINX" -v oy="$ORIGINY" -v vx="$VX" -v vy="$VY" -v g="$GRID" \
    -v clicks="$AX $AY $BX $BY $CX $CY" '
    function near(a, b) { return a - b >= -(g / z + 1) && a - b <= g / z + 1 }
    NR == 1 && $1 == "keepout" && $2 == 41 && NF == 9 {
      n = split(clicks, c, " ")
      for (i = 1; i < n; i += 2) {
        hit = 0
        for (k = 4; k < NF; k += 2)
          if (near(int($k / z) - ox + vx, c[i]) && near(int($(k + 1) / z) - oy + vy, c[i + 1])) hit = 1
        if (!hit) exit 1
      }
      ok = 1
    }
    END { exit !ok }'
}
if corners_at_clicks; then
  passed "the listing holds the keepout (41) with its three corners where they were clicked"
else
  failed "the listing holds no keepout of three corners at the clicks ($AX,$AY $BX,$BY $CX,$CY): ${KEEPOUT:-none}"
fi
if [ "$(grep -v '^keepout ' "$WORK/listing.2")" = "$(cat "$WORK/listing.1")" ]; then
  passed "entering the keepout changed nothing else in the listing"
else
  failed "entering the keepout changed more than the keepout:"
  diff "$WORK/listing.1" "$WORK/listing.2"
fi
exit_without_saving
finish_checks
