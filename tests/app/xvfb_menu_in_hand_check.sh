#!/bin/sh
# Menus chosen with the mouse while something is in hand, on the README's
# first board (pl3_projectgen firstdesign: R1, R2 and C1 over a GND plane,
# the grid 1 mm) on a private X server, each step saved and listed with
# pl3_projectgen before and after. A menu command acts on what is in hand
# where it stood when the pointer left the view: nothing follows the
# pointer out of the view, whatever road the hand takes to the menu bar.
#   - R1's designator taken from the pick menu and carried, then "Options",
#     "Cancel" by the mouse: the board and the view as they were, no box;
#   - R1's designator flipped by "Options", "Flip Layer", then "Cancel":
#     the board, the view and the working layer as they were (the bar names
#     the top copper);
#   - R1's designator given the 50-thou size by "Options", "Set Size..."
#     and put down: stored with that size, nothing else changed;
#   - C1 taken by its body, moved a step right by the keys, then the
#     pointer lifted straight onto "Options" and "Accept" clicked: saved a
#     step right; taken again and carried by the hand gliding from it up to
#     "Options", leaving the view on its way, then "Accept": saved as far as
#     the hand went inside the view, no further (the tracks on its pads may
#     follow it);
#   - the plane taken by a rectangle where only it stands, moved two steps
#     left by the keys, then "Options", "Accept Polygon" by the mouse: the
#     saved plane lies two steps left; taken again and carried by the hand
#     on its way to "Options", then "Accept Polygon": the plane lies as far
#     as the hand went inside the view, no further;
#   - a keepout of three corners being entered: "Options", "Accept Polygon"
#     by the mouse stores it.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_menu_in_hand_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_menu_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_menu_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_menu_in_hand_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000      # the board's grid
STEP=1828800    # an arrow key's step with an item in hand, 1/20 inch
ITEM=Main
open_first_design
keep_free_bar
xy() { echo "$(sx "$1") $(sy "$2")"; }
# The whole board by its records: listing, points and polygons, sorted.
board_state() {
  listed "$WORK/state.listing"
  "$PROJECTGEN" points "$PROJECT" "$ITEM" >"$WORK/state.points" || fail "the saved board could not be read"
  sort "$WORK/state.listing" "$WORK/state.points" >"$1"
}
board_state "$WORK/last.txt"

# "Options" (after "Selection" while a selection is in hand, in its place
# while a single item is) opened by a click on its title and the line of the
# command clicked: options_by_mouse AT LINE_Y, LINE_Y the line's place below
# the frame's top. The mouse goes to the title with a jump.
options_by_mouse() {
  focus_frame
  xdotool mousemove $((X + $1)) $((Y + 9)) click 1
  options_line "$@"
}
# The Options menu at AT, opened by a click on its title: its line at LINE_Y
# clicked, and the menu gone: options_line AT LINE_Y.
options_line() {
  wait_for 150 "the Options menu did not open" menu_shown $((X + $1))
  xdotool mousemove $((X + $1 + 25)) $((Y + $2))
  sleep 0.3  # a hand's pace: the line lights under the mouse, then the click
  xdotool click 1
  wait_for 100 "the Options menu stayed" menu_gone $((X + $1))
}
# The hand glides from where the pointer is to the title of "Options", in
# small steps, leaving the view on its way; INSIDE_X INSIDE_Y the last point
# of its road inside the view.
glide_to_options() {
  set -- $(pointer_at) $((X + $1)) $((Y + 9))
  INSIDE_X=$1 INSIDE_Y=$2
  k=1
  while [ $k -le 40 ]; do
    gx=$(($1 + ($3 - $1) * k / 40)) gy=$(($2 + ($4 - $2) * k / 40))
    xdotool mousemove "$gx" "$gy"
    if [ "$gx" -ge "$VX" ] && [ "$gx" -lt $((VX + VW)) ] && [ "$gy" -ge "$VY" ] && [ "$gy" -lt $((VY + VH)) ]; then
      INSIDE_X=$gx INSIDE_Y=$gy
    fi
    sleep 0.03
    k=$((k + 1))
  done
}
# The same with the hand gliding to the title from where the pointer is,
# resting there, and clicking: options_by_hand AT LINE_Y (INSIDE_X INSIDE_Y
# as glide_to_options leaves them).
options_by_hand() {
  glide_to_options "$1"
  sleep 0.5  # the hand rests on the title before the click
  xdotool click 1
  options_line "$@"
}
# The saved board against the last: the first line matching PATTERN (the
# plane, or a part with its texts) moved by DX DY world units within TOL,
# and nothing else changed but what matches FOLLOWS (the tracks on a part's
# pads follow it): moved_by WHAT PATTERN DX DY TOL [FOLLOWS].
moved_by() {
  save_open_board_again
  board_state "$WORK/now.txt"
  others="$2${6:+\\|$6}"
  if [ "$(grep -v "$others" "$WORK/last.txt")" != "$(grep -v "$others" "$WORK/now.txt")" ]; then
    failed "$1: the saved board changed beyond what was in hand:"
    diff "$WORK/last.txt" "$WORK/now.txt"
  else
    set -- "$1" "$2" "$3" "$4" "$5" $(grep "$2" "$WORK/last.txt" | head -n 1 | awk '{ print $3, $4 }') \
      $(grep "$2" "$WORK/now.txt" | head -n 1 | awk '{ print $3, $4 }')
    dx=$(($8 - $6)) dy=$(($9 - $7))
    ex=$((dx - $3)) ey=$((dy - $4))
    if [ "${ex#-}" -le "$5" ] && [ "${ey#-}" -le "$5" ]; then
      passed "$1: saved moved $dx,$dy (expected $3,$4)"
    else
      failed "$1: saved moved $dx,$dy, not $3,$4"
    fi
  fi
  cp "$WORK/now.txt" "$WORK/last.txt"
}

# ---- R1's designator, then "Options", "Cancel" by the mouse ----------------------------------------
keep_free_bar
cp "$WORK/shot.png" "$WORK/base.png"
if take_here "R1's designator" $(xy $(awk '$1 == "text" && $2 == "R1" && $3 == "designator" { print $4, $5 }' "$WORK/last.txt")); then
  carry 20 15
  options_by_mouse 115 51
  if within 20 box_up; then
    failed "\"Options\", \"Cancel\" with R1's designator in hand put up a box"
    answer_box "$BOX_UP" Return
  fi
  within 50 free_now || failed "\"Cancel\" by the mouse left R1's designator in hand"
  if within 50 view_as "$WORK/base.png"; then
    passed "\"Options\", \"Cancel\" by the mouse with R1's designator in hand: the view is as it was"
  else
    failed "\"Options\", \"Cancel\" by the mouse with R1's designator in hand: the view changed"
  fi
  save_open_board_again
  board_state "$WORK/now.txt"
  same_listing "\"Options\", \"Cancel\" by the mouse with R1's designator in hand" "$WORK/last.txt" "$WORK/now.txt"
fi

# ---- R1's designator flipped in hand, then cancelled ---------------------------------------------
# "Flip Layer" takes the designator to the bottom silkscreen and makes that
# the working layer; "Cancel" puts the designator back where and as it was,
# and the working layer with it: the bar names the top copper again.
"$PROJECTGEN" layers "$PROJECT" "$ITEM" >"$WORK/layers" || fail "the board's layers could not be read"
TOP=$(status_layer 1)
keep_free_bar
within 50 status_layer_reads "$TOP" || failed "with nothing in hand the status bar does not name $TOP"
cp "$WORK/shot.png" "$WORK/base.png"
if take_here "R1's designator" $(xy $(listed_designator_at "$WORK/last.txt" R1)); then
  carry 20 15
  options_by_mouse 115 237
  within 50 held_now || failed "\"Options\", \"Flip Layer\" dropped R1's designator"
  options_by_mouse 115 51
  within 50 free_now || failed "\"Cancel\" by the mouse left the flipped designator in hand"
  mouse_off_view
  if within 50 status_layer_reads "$TOP"; then
    passed "R1's designator flipped by \"Flip Layer\", then \"Cancel\": the status bar names $TOP again"
  else
    failed "R1's designator flipped by \"Flip Layer\", then \"Cancel\": the status bar does not name $TOP"
  fi
  if within 50 view_as "$WORK/base.png"; then
    passed "\"Flip Layer\", then \"Cancel\" with R1's designator in hand: the view is as it was"
  else
    failed "\"Flip Layer\", then \"Cancel\" with R1's designator in hand: the view changed"
  fi
  save_open_board_again
  board_state "$WORK/now.txt"
  same_listing "\"Flip Layer\", then \"Cancel\" with R1's designator in hand" "$WORK/last.txt" "$WORK/now.txt"
fi

# ---- R1's designator given a size from the list while in hand ------------------------------------
# "Set Size..." opens "Select Size" for the fonts; the size chosen is drawn
# in hand and stored with the designator where the click puts it down.
if take_here "R1's designator" $(xy $(listed_designator_at "$WORK/last.txt" R1)); then
  options_by_mouse 115 213
  choose_fifty_thou "\"Options\", \"Set Size...\" with R1's designator in hand"
  within 50 held_now || failed "\"Set Size...\" dropped R1's designator"
  # The hand comes back into the view where it took the designator.
  glide $((X + 115)) $((Y + 40)) "$PICKX" "$PICKY"
  click_at "$PICKX" "$PICKY"
  within 50 free_now || failed "a click did not put R1's designator down"
  save_open_board_again
  board_state "$WORK/now.txt"
  before=$(awk '$1 == "text" && $2 == "R1" && $3 == "designator" { print $7 }' "$WORK/last.txt")
  after=$(awk '$1 == "text" && $2 == "R1" && $3 == "designator" { print $7 }' "$WORK/now.txt")
  if [ "${after#i}" != "$after" ] && [ "$after" != "$before" ]; then
    passed "R1's designator given a size from the list in hand is stored with it ($before -> $after)"
  else
    failed "R1's designator given a size from the list in hand is stored at size $after (was $before)"
  fi
  if [ "$(grep -v '^text R1 designator ' "$WORK/last.txt")" = "$(grep -v '^text R1 designator ' "$WORK/now.txt")" ]; then
    passed "sizing R1's designator in hand changed nothing but its line"
  else
    failed "sizing R1's designator in hand changed more than its line:"
    diff "$WORK/last.txt" "$WORK/now.txt"
  fi
  # Undo takes the size and the place back, and the roads below start from
  # the board as it was.
  view_key BackSpace
  save_open_board_again
  board_state "$WORK/now.txt"
  same_listing "Undo after the designator was sized in hand" "$WORK/last.txt" "$WORK/now.txt"
  cp "$WORK/now.txt" "$WORK/last.txt"
fi

# ---- C1 taken by its body ---------------------------------------------------------------------------
# C1 by its body below its letters, clear of the tracks on its pads.
take_c1() {
  set -- $(xy $(awk '$1 == "symbol" && $2 == "C1" { print $4, $5 }' "$WORK/last.txt"))
  take_here "C1 by its body" "$1" $(($2 + 8))
}
if take_c1; then
  view_changes 50 "Right moved nothing in hand" xdotool key Right
  options_by_mouse 177 32
  within 50 free_now || failed "\"Accept\" by the mouse left C1 in hand"
  moved_by "C1 moved a step right, then \"Options\", \"Accept\" by the mouse" "^symbol C1 \|^text C1 \|^placed C1 " \
    "$STEP" 0 0 "^track "
fi
if take_c1; then
  set -- $(pointer_at)
  START_X=$1 START_Y=$2
  options_by_hand 177 32
  within 50 free_now || failed "\"Accept\" by the mouse left C1 in hand"
  echo "the hand left the view at $INSIDE_X,$INSIDE_Y, having taken C1 at $START_X,$START_Y"
  moved_by "C1 carried by the hand on its way to \"Options\", then \"Accept\"" "^symbol C1 \|^text C1 \|^placed C1 " \
    $(((INSIDE_X - START_X) * ZOOM)) $(((INSIDE_Y - START_Y) * ZOOM)) $((2 * STEP)) "^track "
fi

# ---- The plane taken by a rectangle ----------------------------------------------------------------
# A rectangle over the plane where nothing else stands (inside the ring of
# tracks, between the parts) takes the plane alone; the program sets the
# mouse on its far corner.
take_plane() {
  arm_select
  set -- $(xy 381500000 383000000) $(xy 386500000 384300000)
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a hand's pace: the mouse comes to rest before the press
  xdotool mousedown 1
  glide "$1" "$2" "$3" "$4"
  xdotool mouseup 1
  within 50 held_now || { failed "the rectangle over the plane took nothing in hand"; return 1; }
  set -- $(pointer_at)
  START_X=$1 START_Y=$2
}
if take_plane; then
  for key in Left Left; do view_changes 50 "$key moved nothing in hand" xdotool key "$key"; done
  options_by_mouse 177 94
  within 50 free_now || failed "\"Accept Polygon\" by the mouse left the plane in hand"
  moved_by "the plane moved two steps left, then \"Options\", \"Accept Polygon\" by the mouse" "^plane " \
    $((-2 * STEP)) 0 0
fi
if take_plane; then
  options_by_hand 177 94
  within 50 free_now || failed "\"Accept Polygon\" by the mouse left the plane in hand"
  echo "the hand left the view at $INSIDE_X,$INSIDE_Y, having taken the plane at $START_X,$START_Y"
  moved_by "the plane carried by the hand on its way to \"Options\", then \"Accept Polygon\"" "^plane " \
    $(((INSIDE_X - START_X) * ZOOM)) $(((INSIDE_Y - START_Y) * ZOOM)) $((2 * STEP))
fi
# ---- A keepout being entered ------------------------------------------------------------------
# "Insert", "Keepout", "Keepout", three corners clicked below the board and
# the mouse moved on: "Options" (in its place while an item is being
# entered), "Accept Polygon" by the mouse stores a keepout of three corners.
keepouts() { "$PROJECTGEN" polygons "$PROJECT" "$ITEM" | grep -c "^41 "; }
save_open_board_again
KEEPOUTS=$(keepouts)
choose_insert k
xdotool key Return
sleep 0.4  # a person's pace: the menus close, then the first corner
three_corners_below
within 50 held_now || failed "the keepout's corners put nothing in hand"
options_by_mouse 115 94
if within 20 box_up; then
  failed "\"Accept Polygon\" on a keepout of three corners put up a box"
  answer_box "$BOX_UP" Return
fi
within 50 free_now || failed "\"Accept Polygon\" by the mouse left the keepout in hand"
save_open_board_again
if [ "$(keepouts)" -eq $((KEEPOUTS + 1)) ]; then
  passed "\"Options\", \"Accept Polygon\" by the mouse stored the keepout of three corners being entered"
else
  failed "\"Accept Polygon\" on a keepout of three corners being entered stored no keepout"
fi
finish_checks
