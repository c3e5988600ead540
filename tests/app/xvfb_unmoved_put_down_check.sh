#!/bin/sh
# A designator put down where it was taken adds no undo step, on the
# README's first board (pl3_projectgen firstdesign: R1, R2 and C1 over a GND
# plane) on a private X server, each step saved and listed with
# pl3_projectgen:
#   - C1's designator taken from the pick menu, moved a step right by the
#     key and put down by Enter: saved so; BackSpace (Undo) puts it back,
#     which leaves its move to Redo;
#   - R1's designator taken from the pick menu ("Designator - Top
#     Silkscreen") and put down by a click where it stands, the mouse not
#     moved: the board is as it was;
#   - shift+BackSpace (Redo) then still moves C1's designator right:
#     the put-down that changed nothing kept what Redo offered.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_unmoved_put_down_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_unmoved_put_down_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_unmoved_put_down_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_unmoved_put_down_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
keep_free_bar
listed "$WORK/sorted.0"
xy() { echo "$(sx "$1") $(sy "$2")"; }
letters_at() { xy $(listed_designator_at "$WORK/sorted.0" "$1"); }

# ---- C1's designator moved a step right, then Undo ---------------------------------------------
if take_from_menu "C1's designator" $(letters_at C1) 0; then
  view_changes 50 "Right moved nothing in hand" xdotool key Right
  xdotool key Return
  within 50 free_now || failed "Enter did not put C1's designator down"
fi
save_open_board
listed "$WORK/sorted.1"
set -- $(listed_designator_at "$WORK/sorted.0" C1) $(listed_designator_at "$WORK/sorted.1" C1)
[ "$3" -gt "$1" ] && [ "$4" -eq "$2" ] || fail "C1's designator was not saved right of its place ($1,$2 then $3,$4)"
view_key BackSpace
save_open_board
listed "$WORK/sorted.u"
cmp -s "$WORK/sorted.0" "$WORK/sorted.u" || fail "Undo did not put C1's designator back"

# ---- R1's designator taken and put down where it stands ------------------------------------------
if take_from_menu "R1's designator" $(letters_at R1) 0; then
  # The pick leaves the mouse where the designator is held: a click there,
  # the mouse unmoved, puts it down where it was.
  xdotool click 1
  within 50 free_now || failed "a click did not put R1's designator down"
fi
save_open_board_again
listed "$WORK/sorted.p"
same_listing "R1's designator put down where it was taken" "$WORK/sorted.0" "$WORK/sorted.p"

# ---- Redo still moves C1's designator ----------------------------------------------------------
view_key shift+BackSpace
save_open_board_again
listed "$WORK/sorted.r"
if cmp -s "$WORK/sorted.1" "$WORK/sorted.r"; then
  passed "Redo after an unchanged put-down moves C1's designator right again"
else
  failed "Redo after R1's designator was put down unchanged did not move C1's designator again:"
  diff "$WORK/sorted.1" "$WORK/sorted.r"
fi
finish_checks
