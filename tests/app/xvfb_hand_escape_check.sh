#!/bin/sh
# Escape and a right click put back what is in hand on the README's first
# board (pl3_projectgen firstdesign: R1, R2 and C1 over a GND plane, each
# designator over the middle of its part's body), on a private X server:
# after each, no box comes up, the view is pixel for pixel as it was before
# the item was taken (the mouse off it), and the saved board, listed with
# pl3_projectgen, is as it was:
#   - R1's designator taken by Space, a click on its letters and the pick
#     menu's "Designator" line, carried, then Escape; again with a right
#     click;
#   - R2's designator taken by a press on its letters (the menu the press
#     opens), carried, then Escape;
#   - C1 turned (taken by its body, "." and Enter): its designator taken,
#     carried and put back by Escape; Undo then turns C1 back;
#   - R1 flipped to the bottom (Space while in hand, Enter): its designator
#     taken, carried and put back by a right click and by Escape;
#   - the part itself (R2 by its body, carried), a track and a via (each
#     taken and carried), a text and a keepout being entered: Escape and a
#     right click leave the board as it was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_hand_escape_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_hand_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_hand_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_hand_escape_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
keep_free_bar
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"
# The saved board whole: its parts and texts (listing), its items by their
# points (tracks, vias, planes) and its polygon-like items (keepouts too).
board_state() {
  listed "$WORK/state.listing"
  "$PROJECTGEN" points "$PROJECT" "$ITEM" >"$WORK/state.points" || fail "the saved board could not be read"
  "$PROJECTGEN" polygons "$PROJECT" "$ITEM" >"$WORK/state.polygons" || fail "the saved board could not be read"
  sort "$WORK/state.listing" "$WORK/state.points" "$WORK/state.polygons" >"$1"
}
board_state "$WORK/base.txt"
cp "$WORK/shot.png" "$WORK/base.png"

# Where a part's origin or its designator's point stands on the screen.
part_xy() { set -- $(listed_part_at "$WORK/base.txt" "$1"); echo "$(sx "$1") $(sy "$2")"; }
designator_xy() { set -- $(listed_designator_at "$WORK/base.txt" "$1"); echo "$(sx "$1") $(sy "$2")"; }

# The board and the view as they stand, the reference of the next roads.
keep_as_reference() {
  save_open_board_again
  board_state "$WORK/base.txt"
  keep_free_bar
  cp "$WORK/shot.png" "$WORK/base.png"
}
# After the KEYS (an xdotool key, or "right" for a right click where the
# pointer stands) with something in hand: nothing in hand, no box, the view
# and the saved board as they were: put_back WHAT KEYS.
put_back() {
  back_what=$1
  if [ "$2" = right ]; then
    xdotool click 3
  else
    xdotool key "$2"
  fi
  if within 20 box_up; then
    failed "$back_what: a box came up: \"$(xdotool getwindowname "$BOX_UP")\""
    answer_box "$BOX_UP" Return
  else
    passed "$back_what: no box came up"
  fi
  if within 50 free_now; then
    passed "$back_what: nothing is left in hand"
  else
    failed "$back_what: something is still in hand"
    xdotool key Escape
  fi
  if within 50 view_as "$WORK/base.png"; then
    passed "$back_what: the view is as it was"
  else
    failed "$back_what: the view differs from what it was ($(changed_between "$WORK/base.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH") pixels)"
    cp "$WORK/shot.png" "$WORK/differs.png"
  fi
  save_open_board_again
  board_state "$WORK/now.txt"
  same_listing "$back_what" "$WORK/base.txt" "$WORK/now.txt"
  # A road that failed leaves the board changed: the next roads start from it.
  cmp -s "$WORK/base.txt" "$WORK/now.txt" || keep_as_reference
}
# Escape on the plane's corner in hand: no box, nothing left in hand, and
# the saved board as it was but for that corner, moved up and left.
corner_kept() {
  xdotool key Escape
  if within 20 box_up; then
    failed "$1: a box came up: \"$(xdotool getwindowname "$BOX_UP")\""
    answer_box "$BOX_UP" Return
  fi
  within 50 free_now && passed "$1: nothing is left in hand" || failed "$1: something is still in hand"
  save_open_board_again
  board_state "$WORK/now.txt"
  set -- "$1" $(awk '$1 == "plane" { print $3, $4 }' "$WORK/base.txt") $(awk '$1 == "plane" { print $3, $4 }' "$WORK/now.txt")
  if [ "$(grep -v '^plane \|^8 ' "$WORK/base.txt")" = "$(grep -v '^plane \|^8 ' "$WORK/now.txt")" ] &&
    [ "${4:-0}" -lt "$2" ] && [ "${5:-0}" -lt "$3" ]; then
    passed "$1: the saved plane's corner moved up and left, nothing else changed"
  else
    failed "$1: the saved board does not hold the corner moved up and left alone:"
    diff "$WORK/base.txt" "$WORK/now.txt"
  fi
  keep_as_reference
}
# A designator taken by Space and a click on its point (the middle of its
# letters), the menu's first line, and carried: designator_in_hand WHO DX DY.
designator_in_hand() {
  set -- "$1" "$2" "$3" $(designator_xy "$1")
  take_from_menu "$1's designator" "$4" "$5" 0 && carry "$2" "$3"
}
# A part taken by its body (the second line of the menu its designator
# opens), the pointer kept where it was: part_in_hand WHO.
part_in_hand() {
  set -- "$1" $(part_xy "$1")
  take_from_menu "$1 by its body" "$2" "$3" 1
}

# ---- R1's designator from the pick menu: Escape, then a right click ---------------------------
designator_in_hand R1 30 20 && put_back "R1's designator carried, then Escape" Escape
designator_in_hand R1 -25 15 && put_back "R1's designator carried, then a right click" right

# ---- R2's designator by a press on its letters --------------------------------------------------
set -- $(designator_xy R2)
PICKX=$1 PICKY=$2
focus_frame
mouse_seen_at "$1" "$2"
xdotool mousedown 1
if within 30 pick_menu_shown; then
  xdotool mouseup 1
  xdotool mousemove $((PICKX + 40)) $((PICKY + 12))
  sleep 0.3  # a hand's pace: the line lights under the mouse, then the click
  xdotool click 1
  within 50 pick_menu_gone || echo "note: the pick menu stayed after its line was chosen"
  if within 50 held_now; then
    carry 20 25
    put_back "R2's designator taken by a press and carried, then Escape" Escape
  else
    failed "the menu of a press on R2's letters put nothing in hand"
  fi
else
  xdotool mouseup 1
  failed "a press on R2's letters opened no pick menu"
fi

# ---- C1 turned: its designator put back, and Undo still turns C1 back ---------------------------
board_state "$WORK/unturned.txt"
turn_over C1 $(part_xy C1) period
keep_as_reference
grep "^symbol C1 " "$WORK/base.txt"
designator_in_hand C1 25 -20 && put_back "the turned C1's designator carried, then Escape" Escape
view_key BackSpace
save_open_board_again
board_state "$WORK/undone.txt"
same_listing "Undo after the designator went back" "$WORK/unturned.txt" "$WORK/undone.txt"
keep_as_reference

# ---- R1 on the bottom: its designator put back ------------------------------------------------
turn_over R1 $(part_xy R1) space
keep_as_reference
grep "^symbol R1 " "$WORK/base.txt"
grep -q "^symbol R1 .* 1$" "$WORK/base.txt" && passed "R1 is saved on the bottom side" ||
  failed "R1 is not saved on the bottom side"
designator_in_hand R1 30 20 && put_back "the bottom R1's designator carried, then a right click" right
designator_in_hand R1 -20 25 && put_back "the bottom R1's designator carried, then Escape" Escape

# ---- Other kinds of item in hand ---------------------------------------------------------------
if part_in_hand R2; then
  carry 30 40
  put_back "R2 carried by its body, then Escape" Escape
fi
if part_in_hand R2; then
  carry -30 45
  put_back "R2 carried by its body, then a right click" right
fi
# What stands at a world point X Y taken with "Select": take_at WHAT X Y.
take_at() { take_here "$1" "$(sx "$2")" "$(sy "$3")"; }
for key in Escape right; do
  take_at "VIN's track" 384048000 380390400 && carry 25 30 && put_back "VIN's track carried, then $key" "$key"
  take_at "the via" 376732800 387705600 && carry -20 -25 && put_back "the via carried, then $key" "$key"
  # The plane by its nearest corner, carried up and left: a right click puts
  # it back; Escape is "Accept Polygon" on a polygon alone in hand and keeps
  # the corner where the hand took it.
  # (The hand stays clear of the view's edges, where resting pans the view.)
  if take_at "the plane's corner" 374989600 378647200; then
    if [ "$key" = right ]; then
      carry 20 15
      put_back "the plane's corner carried, then a right click" right
    else
      carry -25 -20
      corner_kept "the plane's corner carried, then Escape"
    fi
  fi
  # A text being placed ("Insert", "Text", typed in "Edit Text").
  if insert_text ABC; then
    glide $((VX + VW / 2)) $((VY + 60)) $((VX + VW / 2 + 30)) $((VY + 70))
    within 50 held_now || failed "the text ABC did not come into hand"
    put_back "the text ABC in hand, then $key" "$key"
  fi
  # A keepout of two corners being entered.
  choose_insert k
  xdotool key Return
  sleep 0.4  # a person's pace: the menus close, then the first corner
  click_at $((VX + VW / 2 - 60)) $((VY + 60))
  click_at $((VX + VW / 2 + 60)) $((VY + 60))
  xdotool mousemove $((VX + VW / 2 + 60)) $((VY + 110))
  within 50 held_now || failed "the keepout's corners put nothing in hand"
  put_back "a keepout of two corners being entered, then $key" "$key"
  # Whatever tool the item came from is ended.
  focus_frame
  xdotool key Escape
done
finish_checks
