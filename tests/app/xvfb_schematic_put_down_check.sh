#!/bin/sh
# What is taken with "Select" ("Edit", "Edit") on the README's first schematic
# (pl3_projectgen firstschematic) and put down again, on a private X server,
# the saved design listed (pl3_projectgen listing) before and after:
#   - R2 taken by a click on its body, Enter with no move: nothing
#     changed;
#   - R2 taken by a click on its body, Shift+M, Enter with no move: R2 is
#     turned over where it stands, as Shift+M over R2 with nothing in hand
#     turns it; one Backspace gives the design back as it was;
#   - R1's value taken by a click, a click on the same spot: the value stays where
#     it stands; then a move of two grid steps right and a click: the value
#     moved those two steps, nothing else changed.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_put_down_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_schematic_put_down_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_schematic_put_down_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_put_down_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

STEP=1828800  # 1/20 inch, the page's grid
TEXT=808000   # the colour of the parts' texts

open_first_schematic
find_view
keep_free_bar
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"
set -- $(layout_point body R2)
R2X=$1 R2Y=$2

# "Edit", "Edit" ("Select"), then a click at a point: what stands there in
# hand, told by the status bar's parts right of the cursor's place (the item
# and the mode shown there). take_at WHAT X Y; 1 when nothing came into hand.
take_at() {
  choose_from_menu 109 Edit e
  click_at "$2" "$3"
  within 50 status_held || { failed "$1: a click at $2,$3 put nothing in hand"; return 1; }
}
status_held() { shoot; ! status_as "$WORK/free.png"; }
status_free() { shoot; status_as "$WORK/free.png"; }
status_as() {
  [ "$(changed_between "$1" "$WORK/shot.png" $((X + 300)) $((Y + HEIGHT - 20)) $((WIDTH - 300)) 18)" -eq 0 ]
}
# Enter where the pointer stands: what is in hand is put down.
put_down_here() {
  xdotool key Return
  within 50 status_free || failed "Enter left something in hand"
}
# A pixel of R1's value's letters in the last screenshot, nearest the middle
# of where a value stands under its point (VALX VALY, world): "x y".
value_stroke() {
  convert "$WORK/shot.png" -crop "60x20+$(($(sx "$VALX") - 30))+$(sy "$VALY")" +repage txt:- 2>/dev/null |
    awk -v x0="$(($(sx "$VALX") - 30))" -v y0="$(sy "$VALY")" -v c="#$TEXT" '
      $3 == c { split($1, p, /[,:]/); x = p[1] + 0; y = p[2] + 0; d = (x - 30) ^ 2 + (y - 8) ^ 2
                if (best == "" || d < best) { best = d; bx = x; by = y } }
      END { if (best != "") print x0 + bx, y0 + by }'
}
symbol_line() { awk -v d="$2" '$1 == "symbol" && $2 == d' "$WORK/$1"; }

# ---- R2 taken and put down where it was -------------------------------------------------------
saved_as start
if take_at "R2 by its body" "$R2X" "$R2Y"; then
  put_down_here
  mouse_away
  saved_as still
  same_listing "R2 taken and put down where it was" "$WORK/start" "$WORK/still"
fi

# ---- R2 turned over in hand -------------------------------------------------------------------
# The reference: Shift+M over R2 with nothing in hand, then undone.
key_over "$R2X" "$R2Y" shift+m
mouse_away
saved_as mirrored_in_place
symbol_line mirrored_in_place R2 | grep -q ' 1$' || failed "Shift+M over R2 did not turn R2 over"
view_key BackSpace
saved_as start2
same_sorted start start2 || failed "Backspace did not undo Shift+M over R2"
if take_at "R2 by its body" "$R2X" "$R2Y"; then
  xdotool key shift+m
  sleep 0.3  # the ghost turns over; nothing else shows it
  put_down_here
  mouse_away
  saved_as mirrored_in_hand
  want=$(symbol_line mirrored_in_place R2) got=$(symbol_line mirrored_in_hand R2)
  if [ -n "$want" ] && [ "$want" = "$got" ]; then
    passed "R2 turned over in hand and put down stands where Shift+M turns it in place"
  else
    failed "R2 turned over in hand and put down: \"$got\", where Shift+M in place gives \"$want\""
  fi
  view_key BackSpace
  saved_as mirror_undone
  if same_sorted start mirror_undone; then
    passed "one Backspace gives the design as before R2 was turned over in hand"
  else
    failed "one Backspace did not give the design as before R2 was turned over in hand:"
    diff "$WORK/start" "$WORK/mirror_undone"
  fi
fi

# ---- R1's value taken by a click and put down -------------------------------------------------
saved_as before_value
set -- $(awk '$1 == "text" && $2 == "R1" && $3 == "value" { print $4, $5 }' "$WORK/before_value")
[ $# -eq 2 ] || fail "the listing holds no value of R1"
VALX=$1 VALY=$2
mouse_off_view
set -- $(value_stroke)
[ $# -eq 2 ] || fail "R1's value is not drawn under its point"
if take_at "R1's value" "$1" "$2"; then
  sleep 0.3  # a person's pace between the two clicks
  set -- $(pointer_at)
  xdotool click 1
  within 50 status_free || failed "the second click left R1's value in hand"
  mouse_away
  saved_as value_clicked
  same_listing "R1's value taken and put down by two clicks on one spot" "$WORK/before_value" "$WORK/value_clicked"
fi
saved_as before_carry
set -- $(awk '$1 == "text" && $2 == "R1" && $3 == "value" { print $4, $5 }' "$WORK/before_carry")
VALX=$1 VALY=$2
mouse_off_view
set -- "$1" "$2" $(value_stroke)
if [ $# -eq 4 ] && take_at "R1's value" "$3" "$4"; then
  carry $((2 * STEP / ZOOM)) 0
  sleep 0.3  # the hand rests before the click
  xdotool click 1
  within 50 status_free || failed "the click left R1's value in hand"
  mouse_away
  saved_as value_carried
  set -- "$1" "$2" $(awk '$1 == "text" && $2 == "R1" && $3 == "value" { print $4, $5 }' "$WORK/value_carried")
  if [ "$(grep -v '^text R1 value ' "$WORK/before_carry")" = "$(grep -v '^text R1 value ' "$WORK/value_carried")" ] &&
    [ "${3:-}" = $(($1 + 2 * STEP)) ] && [ "${4:-}" = "$2" ]; then
    passed "R1's value taken by a click and carried two steps right moved those two steps alone"
  else
    failed "R1's value taken by a click and carried two steps right from $1,$2:"
    diff "$WORK/before_carry" "$WORK/value_carried"
  fi
fi

finish_checks
