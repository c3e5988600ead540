#!/bin/sh
# A part picked by a click on its body, on a private X server, at the zoom
# the README's first board is shown at and one step in, checked by the
# pixels of screenshots (the choice menu's lines) and by the saved board read
# back item by item (pl3_projectgen points). The board is the README's first
# one (pl3_projectgen firstdesign: R1, R2 and C1 over a GND plane, each
# designator drawn over the middle of its part's body, zoom level 7), the
# grid of 1/20 inch taken from the "Grids" pane. With the mouse and the keys:
#   - "Edit", "Edit" and a click on the middle of R1's body, where its
#     designator stands: a menu of two lines, the designator and the part
#     (no plane); the second line takes the part, which follows the mouse
#     and is put down two grid steps right and one down by a click: saved,
#     R1 alone moved so;
#   - "z" over R2 (one zoom step in, the view centred there) and "Edit",
#     "Edit" with a click on the middle of its body: the part is taken, at once or from a menu of the
#     designator and the part, and put down two steps left: saved, R2 alone
#     moved so.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_part_pick_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_part_pick_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_part_pick_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_pick_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_design
points "$WORK/points.0"
STEP=1828800  # 1/20 inch, the grid
part_at() { grep "^part $1 " "$WORK/layout" | awk '{ print $3, $4 }'; }
echo "view ${VW}x${VH} at $VX,$VY"
# The 14th row of the "Grids" pane, 1/20 inch, double-clicked: the view's grid.
xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
sleep 0.5  # a person's pace: the pane takes the double click, then the hand goes on
mouse_off_view
edit_pick() { choose_from_menu 110 Edit e; }

# The menu a click opened at PICKX PICKY: its lines, by the rows of its face
# down its left margin (a line some 21 pixels),
# in MENU_LINES.
menu_lines() {
  shoot
  rows=$(convert "$WORK/shot.png" -crop "1x200+$((PICKX + 6))+$((PICKY + 1))" +repage txt:- 2>/dev/null |
    awk -F'[,: ]+' 'NR > 1 { face = /#F0F0F0/ } face { n++; seen = 1 } !face && seen { exit } END { print n + 0 }')
  MENU_LINES=$(((rows + 10) / 21))
}
# A click that picks the part in the middle of its body at X Y: a menu, when
# one opens, must offer two lines (its designator and the part, no plane)
# and its second is chosen; then the part, in hand, is carried by DX DY
# pixels and put down with a click. take_part WHAT X Y DX DY [ALONE]: with
# ALONE a menu is not expected.
take_part() {
  picked=$1 PICKX=$2 PICKY=$3 carryx=$4 carryy=$5 alone=${6:-}
  edit_pick
  click_at "$PICKX" "$PICKY"
  if within 20 pick_menu_shown; then
    within 20 eval 'menu_lines; [ "$MENU_LINES" -ge 2 ]'
    echo "the menu at $PICKX,$PICKY: $rows rows of its face"
    if [ "$MENU_LINES" -eq 2 ]; then
      passed "$picked opens a menu of two lines (no third for a plane); the second is chosen"
    else
      failed "$picked opens a menu of $MENU_LINES lines, not two (the designator and the part)"
    fi
    xdotool mousemove $((PICKX + 40)) $((PICKY + 12 + 19))
    sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
    xdotool click 1
    wait_for 50 "the menu of $picked stayed after its line was chosen" pick_menu_gone
  elif [ -n "$alone" ]; then
    failed "$picked opened no menu, though the designator stands there"
  fi
  # The part hangs on the mouse: carried as a hand does, and put down.
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  glide "$1" "$2" $(($1 + carryx)) $(($2 + carryy))
  mark_screen
  xdotool click 1
  within 50 view_settled || failed "the view did not change when $picked was put down"
  mouse_off_view
}
# The saved board against the one it was, with the part moved by DX DY world
# units: saved_with_moved WHAT PART DX DY.
saved_with_moved() {
  save_open_board
  points "$WORK/points"
  awk -v p="$2" -v dx="$3" -v dy="$4" '$1 == "placed" && $2 == p { $3 += dx; $4 += dy } { print }' "$WORK/points.0" |
    sort >"$WORK/expected"
  sort "$WORK/points" >"$WORK/saved"
  if cmp -s "$WORK/expected" "$WORK/saved"; then
    passed "$1: the saved board holds $2 moved by $3,$4 and every other item where it was"
  else
    failed "$1: the saved board differs from $2 moved by $3,$4 alone:"
    diff "$WORK/expected" "$WORK/saved"
  fi
  cp "$WORK/points" "$WORK/points.0"
}

# ---- At the README's zoom, on R1's designator ---------------------------------------------------
set -- $(part_at R1)
R1X=$(($1 / ZOOM - ORIGINX + VX)) R1Y=$(($2 / ZOOM - ORIGINY + VY))
TWO=$((2 * STEP / ZOOM)) ONE=$((STEP / ZOOM))
take_part "A click on R1's body over its designator at zoom level 7" "$R1X" "$R1Y" "$((TWO + 1))" "$((ONE + 1))" alone
saved_with_moved "R1 taken by its body at zoom level 7" R1 $((2 * STEP)) "$STEP"

# ---- One zoom step in, on R2's body -----------------------------------------------------------------
set -- $(part_at R2)
R2X=$(($1 / ZOOM - ORIGINX + VX)) R2Y=$(($2 / ZOOM - ORIGINY + VY))
focus_frame
xdotool mousemove "$R2X" "$R2Y"
wait_for 50 "the view drew no cross-hair at R2" crosshair_near "$R2X" "$R2Y"
mark_screen
xdotool key z
within 50 view_settled || failed "\"z\" did not zoom the view in"
# The zoom centres the view on the point under the mouse: R2's middle.
take_part "A click on R2's body one zoom step in" $((VX + VW / 2)) $((VY + VH / 2)) -$((4 * STEP / ZOOM + 1)) 0
saved_with_moved "R2 taken by its body one zoom step in" R2 $((-2 * STEP)) 0

finish_checks
