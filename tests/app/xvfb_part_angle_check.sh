#!/bin/sh
# A part turned to an angle that is no quarter turn, on a private X server,
# with the mouse and the keys, checked by the pixels of screenshots and by
# the saved board listed after each step (pl3_projectgen listing). The board
# is the README's first one (pl3_projectgen firstdesign: R1, R2 and C1 over
# a GND plane, each designator over the middle of its part's body):
#   - "Edit", "Edit", a click on R1's body, "/" and 45 typed in "Enter New
#     Angle": the ghost in hand is R1 turned where it stands (nothing of it
#     drawn far from it, below and right of the board); Enter puts R1 down:
#     saved, R1 stands where it stood, turned to 45 degrees;
#   - R1 taken by its body, Space (to the other side) and "." (a quarter
#     turn), Enter: saved on the bottom, mirrored; taken again, "." and
#     Space, Enter: saved back on the top, half a turn round; twice, so
#     that R1 stands as it stood;
#   - a click with "Edit", "Edit" on the empty background some 10 mm below
#     and right of R1 takes nothing;
#   - R1 taken again by its body, carried two grid steps up (clear of the
#     tracks) and put down by a click: saved, R1 moved so and still at 45
#     degrees, and nothing else changed;
#   - Delete with nothing held and the pointer beside R1, across its turned
#     row (inside the square round it, off its body, over the plane): R1
#     stays, its pads drawn and the board saved with it.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_part_angle_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_part_angle_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_part_angle_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_angle_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
keep_free_bar
cp "$WORK/shot.png" "$WORK/base.png"
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"
STEP=1828800 # 1/20 inch, the grid
# The words of a 45 degree turn (cos and sin times 2^24, truncated).
C45=11863283
listed "$WORK/l0"
part_at() { grep "^part $1 " "$WORK/layout" | awk '{ print $3, $4 }'; }
set -- $(part_at R1)
R1WX=$1 R1WY=$2
R1X=$(sx "$1") R1Y=$(sy "$2")
edit_pick() { choose_from_menu 110 Edit e; }
# R1's line of a listing.
r1_line() { awk '$1 == "symbol" && $2 == "R1" { $1 = $2 = $3 = ""; sub(/^ +/, ""); print }' "$1"; }
# "Edit", "Edit" and a click on the part's body at X Y: the part (the
# second line of the menu its designator opens there) comes into hand.
take_body() {
  edit_pick
  PICKX=$1 PICKY=$2
  click_at "$1" "$2"
  if within 20 pick_menu_shown; then
    xdotool mousemove $(($1 + 40)) $(($2 + 12 + 19))
    sleep 0.3 # a hand's pace: the menu's line lights under the mouse, then the click
    xdotool click 1
    within 50 pick_menu_gone || echo "note: the pick menu stayed after its line was chosen"
  fi
  within 50 held_now
}
# "/" with the part in hand and ANGLE typed in "Enter New Angle" (its new
# angle field has the focus, its text selected), then Enter.
type_angle() {
  focus_frame
  xdotool key slash
  if ! within 50 window_named "^Enter New Angle$"; then
    failed "\"/\" opened no \"Enter New Angle\""
    return 1
  fi
  focus_window "$(xdotool search --name "^Enter New Angle$" | head -n 1)"
  xdotool type "$1"
  xdotool key Return
  wait_for 50 "\"Enter New Angle\" stayed after Enter" no_window_named "^Enter New Angle$"
  focus_frame
}
# The board saved (the mouse off the view) and listed in FILE, and R1's line
# in it the one WANT: saved_r1 FILE WANT WHAT (WHAT says what it shows).
saved_r1() {
  mouse_off_view
  save_open_board_again
  listed "$1"
  if [ "$(r1_line "$1")" = "$2" ]; then
    passed "saved: $3"
  else
    failed "saved R1 is \"$(r1_line "$1")\", not \"$2\" ($3)"
  fi
}

# ---- R1 turned to 45 degrees in hand and put down -----------------------------------------
if take_body "$R1X" "$R1Y"; then
  type_angle 45
  # Below and right of the board, clear of the cross-hair through the
  # pointer, the view shows what it showed before R1 was taken: a ghost
  # drawn there, once the dialog has gone, is looked for a few seconds.
  ghost_far() {
    shoot
    far=$(changed_between "$WORK/base.png" "$WORK/shot.png" $((R1X + 20)) $((R1Y + 90)) $((VX + VW - R1X - 21)) $((VY + VH - R1Y - 91)))
    [ "$far" -ne 0 ]
  }
  within 10 ghost_far
  if [ "$far" -eq 0 ]; then
    passed "R1 turned to 45 in hand: nothing of its ghost is drawn far from it"
  else
    failed "R1 turned to 45 in hand: its ghost draws $far pixels far below and right of it"
  fi
  xdotool key Return
  within 50 free_now || failed "Enter did not put R1 down at 45 degrees"
else
  failed "a click on R1's body put nothing in hand"
fi
saved_r1 "$WORK/l1" "$R1WX $R1WY $C45 $C45 -$C45 $C45 0" "R1 where it stood, at 45 degrees on the top"

# ---- Turns and flips in hand, in either order ----------------------------------------------
# Space with R1 in hand turns it over, "." turns it a quarter clockwise; R1
# turns about its middle, where it is taken. Flipped then turned, R1 is
# saved on the bottom, mirrored (the determinant of its four words below
# 0); turned then flipped after that, it is back on the top half a turn
# round (each word negated). Twice so, R1 stands as it stood.
turn_flip() {
  if take_body "$R1X" "$R1Y"; then
    for k in "$@"; do
      xdotool key "$k"
      sleep 0.3 # a hand's pace between keys
    done
    xdotool key Return
    within 50 free_now || failed "Enter did not put R1 down after $*"
  else
    failed "R1 was not taken by a click on its body before $*"
  fi
  mouse_off_view
  save_open_board_again
}
for round in 1 2; do
  turn_flip space period
  listed "$WORK/l1f"
  if r1_line "$WORK/l1f" | awk '{ exit !($3 * $6 - $4 * $5 < 0 && $7 == 1) }'; then
    passed "R1 flipped then turned in hand is saved on the bottom, mirrored"
  else
    failed "R1 flipped then turned in hand is saved as \"$(r1_line "$WORK/l1f")\", not mirrored on the bottom"
  fi
  turn_flip period space
  if [ "$round" = 1 ]; then
    saved_r1 "$WORK/l1t" "$R1WX $R1WY -$C45 -$C45 $C45 -$C45 0" "R1 turned then flipped, back on the top half a turn round"
  else
    saved_r1 "$WORK/l1t" "$R1WX $R1WY $C45 $C45 -$C45 $C45 0" "R1 as it stood after two flips and four turns"
  fi
done

# ---- Nothing is taken 10 mm from it --------------------------------------------------------
keep_free_bar
edit_pick
PICKX=$((R1X + 45)) PICKY=$((R1Y + 150)) # 10 mm is some 78 pixels at this zoom
click_at "$PICKX" "$PICKY"
# What a click takes shows at once: a pick menu or a part in hand is looked
# for a few seconds.
took_something() { pick_menu_shown || held_now; }
if within 10 took_something; then
  failed "a click on the empty background 10 mm from R1 took something"
  xdotool key Escape
  within 50 free_now || true
else
  passed "a click on the empty background 10 mm from R1 takes nothing"
fi
mouse_off_view

# ---- R1 taken again by its body and moved ---------------------------------------------------
if take_body "$R1X" "$R1Y"; then
  carry 0 -$((2 * STEP / ZOOM + 1))
  mark_screen
  xdotool click 1
  within 50 free_now || failed "a click did not put R1 down"
else
  failed "R1 at 45 degrees was not taken by a click on its body"
fi
saved_r1 "$WORK/l2" "$R1WX $((R1WY - 2 * STEP)) $C45 $C45 -$C45 $C45 0" "R1 two grid steps up, still at 45 degrees"

others() { awk '!(($1 == "symbol" || $1 == "text") && $2 == "R1")' "$1"; }
if [ "$(others "$WORK/l0")" = "$(others "$WORK/l2")" ]; then
  passed "nothing but R1 changed"
else
  failed "more than R1 changed:"
  diff "$WORK/l0" "$WORK/l2"
fi

# ---- Delete beside the turned R1 leaves R1 ---------------------------------------------------
# Last, as it may take the plane: 24 pixels left of R1's middle and 14
# down, across its turned row some 3.5 mm from its middle, clear of its
# outline, its pads and the track down from its pad 1, but inside the square
# its turned body spans. Under the pointer lies the plane alone, which
# Delete may take; R1 stays. Its pads stand 10 pixels either way along its
# row from its middle.
keep_free_bar
focus_frame
R1Y=$(sy $((R1WY - 2 * STEP)))
mouse_seen_at $((R1X - 24)) $((R1Y + 14))
mark_screen
xdotool key Delete
# What Delete takes (the plane under the pointer) goes at once.
within 30 view_settled || echo "note: Delete beside R1 was not seen change the view"
mouse_off_view
pads=$(($(changed_between "$WORK/free.png" "$WORK/shot.png" $((R1X - 12)) $((R1Y - 12)) 5 5) + \
        $(changed_between "$WORK/free.png" "$WORK/shot.png" $((R1X + 8)) $((R1Y + 8)) 5 5)))
if [ "$pads" -eq 0 ]; then
  passed "Delete with nothing held beside the turned R1 leaves its pads drawn where they stood"
else
  failed "Delete with nothing held beside the turned R1 changed $pads pixels of its pads"
fi
saved_r1 "$WORK/l3" "$R1WX $((R1WY - 2 * STEP)) $C45 $C45 -$C45 $C45 0" "R1 kept after Delete beside it"

finish_checks
