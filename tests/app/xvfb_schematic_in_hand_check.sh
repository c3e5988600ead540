#!/bin/sh
# Escape and a right click put back what is in hand on the README's first
# schematic (pl3_projectgen firstschematic: R1, R2 and C1 wired, packaged,
# with the net names VIN, VOUT and GND), on a private X server, and a menu
# opened by the mouse while something is in hand leaves it in hand: after
# each road, no box comes up, the view is pixel for pixel as it was before
# the item was taken (the mouse off it), and the saved schematic, listed with
# pl3_projectgen, is as it was:
#   - R2 taken by a click on its body ("Edit", "Edit") and carried: Escape;
#     again, a right click;
#   - R2's designator taken by a click on its letters and carried: Escape;
#     again, a right click;
#   - the VOUT wire's leg taken by a click on it and carried: Escape;
#   - R2 taken and carried, the "File" menu opened by the mouse and closed
#     by Escape: R2 is still in hand (the view is not as it was), and
#     Escape (after the one that lets the menu bar go) then puts it back.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_in_hand_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_schematic_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_schematic_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_in_hand_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"
STEP=1828800  # 1/20 inch, the grid: 15 pixels

# The schematic and the view as they stand: the reference of the next roads.
keep_as_reference() {
  save_open_board_again
  listed "$WORK/base.txt"
  mouse_off_view
  cp "$WORK/shot.png" "$WORK/base.png"
}
keep_as_reference

set -- $(layout_point body R2)
BODYX=$1 BODYY=$2
set -- $(layout_point net VOUT)
WIREX=$1 WIREY=$(($2 + 2 * STEP / ZOOM))  # the VOUT leg, two steps below its name

# "Edit", "Edit", a click at X Y (what stands there taken), then the hand
# carried by DX DY: take_and_carry WHAT X Y DX DY. 1 when nothing came into
# hand (the view, the mouse off it, as it was).
take_and_carry() {
  choose_from_menu 109 Edit e
  click_at "$2" "$3"
  carry "$4" "$5"
  if within 30 in_hand_seen; then
    return 0
  fi
  failed "$1: a click at $2,$3 and a carry took nothing into hand"
  xdotool key Escape
  return 1
}
# Something carried shows in the view (the mouse off it) where nothing was.
in_hand_seen() { ! view_as "$WORK/base.png"; }
# After the KEYS (an xdotool key, or "right" for a right click where the
# pointer stands) with something in hand: no box, the view and the saved
# schematic as they were: put_back WHAT KEYS.
put_back() {
  back_what=$1
  # The keys and the click land in the view, where the hand is.
  focus_frame
  xdotool mousemove "$HANDX" "$HANDY"
  if [ "$2" = right ]; then
    xdotool click 3
  else
    xdotool key $2
  fi
  if within 20 box_up; then
    failed "$back_what: a box came up: \"$(xdotool getwindowname "$BOX_UP")\""
    answer_box "$BOX_UP" Return
  else
    passed "$back_what: no box came up"
  fi
  if within 50 view_as "$WORK/base.png"; then
    passed "$back_what: the view is as it was"
  else
    failed "$back_what: the view differs from what it was ($(changed_between "$WORK/base.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH") pixels)"
    cp "$WORK/shot.png" "$WORK/differs.png"
    xdotool key Escape
  fi
  save_open_board_again
  listed "$WORK/now.txt"
  same_listing "$back_what" "$WORK/base.txt" "$WORK/now.txt"
  # A road that failed leaves the schematic changed: the next roads start from it.
  cmp -s "$WORK/base.txt" "$WORK/now.txt" || keep_as_reference
}

# ---- R2 by its body -------------------------------------------------------------------------------
take_and_carry "R2 by its body" "$BODYX" "$BODYY" 0 45 && put_back "R2 carried, then Escape" Escape
take_and_carry "R2 by its body" "$BODYX" "$BODYY" 30 30 && put_back "R2 carried, then a right click" right

# ---- R2's designator, 12 pixels above its body ------------------------------------------------------
take_and_carry "R2's designator" "$BODYX" $((BODYY - 12)) 30 -15 &&
  put_back "R2's designator carried, then Escape" Escape
take_and_carry "R2's designator" "$BODYX" $((BODYY - 12)) -30 -15 &&
  put_back "R2's designator carried, then a right click" right

# ---- A wire leg -----------------------------------------------------------------------------------
take_and_carry "the VOUT leg" "$WIREX" "$WIREY" 30 0 && put_back "the VOUT leg carried, then Escape" Escape

# ---- A menu opened by the mouse with R2 in hand ---------------------------------------------------
if take_and_carry "R2 by its body" "$BODYX" "$BODYY" 0 45; then
  HELDX=$HANDX HELDY=$HANDY
  xdotool mousemove $((X + 33)) $((Y + 9)) click 1
  if within 50 menu_shown $((X + 33)); then
    xdotool key Escape
    within 50 menu_gone $((X + 33)) || failed "Escape did not close the \"File\" menu opened with R2 in hand"
    if within 30 in_hand_seen; then
      passed "the \"File\" menu opened by the mouse and closed by Escape left R2 in hand"
    else
      failed "the \"File\" menu opened by the mouse and closed by Escape let R2 go"
    fi
  else
    failed "the \"File\" menu did not open with R2 in hand"
    xdotool key Escape
  fi
  HANDX=$HELDX HANDY=$HELDY
  # The menu bar may keep the keyboard after its drop-down closed, as a
  # menu bar does: one Escape lets it go, the next reaches the view.
  put_back "R2 carried, the \"File\" menu opened and closed, then Escape" "Escape Escape"
fi

finish_checks
