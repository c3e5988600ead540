#!/bin/sh
# The status bar follows what is in hand on a board, on a private X server,
# its parts read from screenshots pixel for pixel against the bar
# pl3_projectgen draws holding the texts expected (check_status), the mouse
# kept still after each step unless the step moves it:
#   - the README's first board (pl3_projectgen firstdesign): R2 taken by its
#     body reads "Top Layer" and "R2 (RES, 10k)"; Space flips it, and the
#     bar reads "Bottom Layer" and "R2 (RES, 10k, Mirrored)" at once, and
#     the top again after a second Space; flipped again and put down by
#     Enter, the saved board holds R2 on the bottom side;
#   - R1's designator taken from the pick menu reads its size as the font
#     list names it ("Text Designator (8)"), not "Custom Size", and "Place
#     Designator"; taken again, Next Size ("Num +") steps it from that entry
#     to the next ("Text Designator (10)", no "custom size" box), and put
#     down by Enter the saved board holds it at that entry;
#   - a part of the netlist placed as the README places parts (pl3_projectgen
#     mapping: "s", R1, "Place", a click) and Escape: the bar names nothing
#     in hand and no mode at once, before the mouse moves.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_status_in_hand_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them, with the parts of the bar
# that read otherwise than expected.
#   usage: xvfb_status_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_status_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_status_in_hand_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release
# A frame wide enough for the bar's longest texts.
XVFB_SCREEN=1600x1200x24
TOP="Top Layer" BOTTOM="Bottom Layer"

# ---- The README's first board: a part flipped in hand, a designator in hand --------------------
ITEM=Main
open_first_design
keep_free_bar
listed "$WORK/listing.0"
xy() { echo "$(sx "$1") $(sy "$2")"; }
if take_from_menu "R2 by its body" $(xy $(listed_part_at "$WORK/listing.0" R2)) 1; then
  check_status "R2 taken by its body" "$TOP" "R2 (RES, 10k)" "Edit Selection - Move Mode"
  xdotool key space
  check_status "R2 flipped by Space" "$BOTTOM" "R2 (RES, 10k, Mirrored)" "Edit Selection - Move Mode"
  xdotool key space
  check_status "R2 flipped back by Space" "$TOP" "R2 (RES, 10k)" "Edit Selection - Move Mode"
  xdotool key space
  check_status "R2 flipped once more" "$BOTTOM" "R2 (RES, 10k, Mirrored)" "Edit Selection - Move Mode"
  xdotool key Return
  within 50 free_now || failed "Enter did not put R2 down"
  save_open_board
  listed "$WORK/listing.1"
  if grep -q "^symbol R2 .* 1$" "$WORK/listing.1"; then
    passed "R2 put down by Enter is saved on the bottom side"
  else
    failed "R2 is not saved on the bottom side: $(grep '^symbol R2 ' "$WORK/listing.1")"
  fi
fi
keep_free_bar
if take_from_menu "R1's designator" $(xy $(listed_designator_at "$WORK/listing.0" R1)) 0; then
  carry 10 10
  check_status "R1's designator in hand" "$TOP" "Text Designator (8)" "Place Designator"
  xdotool key Escape
  if within 20 box_up; then
    failed "Escape with R1's designator in hand put up a box"
    answer_box "$BOX_UP" Return
  fi
  within 50 free_now || failed "Escape left R1's designator in hand"
fi
# Next Size ("Num +") steps the designator in hand from the entry the bar
# names: no "custom size" box, the bar and the saved design follow.
keep_free_bar
if take_from_menu "R1's designator again" $(xy $(listed_designator_at "$WORK/listing.0" R1)) 0; then
  carry 10 10
  xdotool key KP_Add
  if within 20 window_named "^IncreaseWidth$"; then
    failed "Next Size on R1's designator said a custom size is selected where the bar named a listed one"
    answer_box "$(xdotool search --name "^IncreaseWidth$" | head -n 1)" Return
  fi
  check_status "Next Size on R1's designator in hand" "$TOP" "Text Designator (10)" "Place Designator"
  xdotool key Return
  within 50 free_now || failed "Enter did not put R1's designator down"
  save_open_board
  listed "$WORK/listing.2"
  if grep -q "^text R1 designator .* i1 R1$" "$WORK/listing.2"; then
    passed "saved: R1's designator at the font list's second entry (10 points)"
  else
    failed "R1's designator is not saved at 10 points: $(grep '^text R1 designator' "$WORK/listing.2")"
  fi
fi
exit_without_saving

# ---- A part of the netlist placed, then Escape ---------------------------------------------------
PROJECT="$WORK/Mapping.p3p"
"$PROJECTGEN" mapping "$PROJECT" Main "$WORK/Parts.p3l" >"$WORK/layout" || fail "the mapping project could not be written"
start_program
open_through_explorer "$PROJECT"
if place_netlist_part r; then
  check_status "R1 of the netlist following the mouse" "$TOP" "R1 (RES, 10k)" "New Symbol"
  xdotool click 1
  sleep 0.5  # a person's pace: the part is put down, then the key
  xdotool key Escape
  check_status "Escape after R1 was put down, the mouse still" "$TOP" "" ""
  save_open_board
  if "$PROJECTGEN" placed "$PROJECT" Main | grep -q "^placed R1 "; then
    passed "saved: R1 placed"
  else
    failed "the saved board holds no placed R1"
  fi
fi
exit_without_saving
finish_checks
