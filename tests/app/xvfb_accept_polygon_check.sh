#!/bin/sh
# "Options", "Accept Polygon" on the real window, each edit saved, the
# program ended and started again on the saved board, which is read back
# with pl3_projectgen (polygons: every polygon-like item by its corners):
#   - the README's first board (pl3_projectgen groupmove: parts R1, R2 and
#     C1, five tracks, a via and a bottom plane under them), a rectangle
#     where only the plane stands takes the plane in hand (the Selection
#     menu comes up), Left twice moves it two steps of 1/20 inch, and
#     "Options", "Accept Polygon" puts it down there: the Selection and
#     Options menus go, and the saved plane lies two steps left;
#   - on the board opened again, "Insert", "Keepout", "Keepout" and two
#     corners clicked, then "Options", "Accept Polygon": "You cannot enter a
#     polygon with fewer than three points" (caption "Error"), and the
#     entry goes on: a third corner and "Accept Polygon" store it; then a
#     keepout of one corner, which "Accept Polygon" drops without a word:
#     the saved board holds the one keepout of three corners.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_accept_polygon_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_accept_polygon_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_accept_polygon_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_accept_polygon_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

STEP=1828800  # 1/20 inch, the step of an arrow key while items are in hand
polygons() { "$PROJECTGEN" polygons "$PROJECT" Main >"$1" || fail "the saved board's polygons could not be read"; }
something_held() { shoot; menu_bar_held "$WORK/free.png"; }
nothing_held() { shoot; ! menu_bar_held "$WORK/free.png"; }
# ---- A plane taken by a rectangle, moved and accepted ----------------------------------------
open_first_board
centre_board
polygons "$WORK/polygons.0"
cat "$WORK/polygons.0"
# Nothing in hand: the bar to compare with.
mouse_off_view
shoot
cp "$WORK/shot.png" "$WORK/free.png"
select_tool
# A rectangle over the plane where nothing else stands (inside the ring of
# tracks, between the parts) takes the plane alone.
AX=$(px 381500000) AY=$(py 383000000) BX=$(px 386500000) BY=$(py 384300000)
xdotool mousemove "$AX" "$AY"
sleep 0.3  # a hand's pace: the mouse comes to rest before the press
xdotool mousedown 1
glide "$AX" "$AY" "$BX" "$BY"
xdotool mouseup 1
wait_for 50 "the rectangle over the plane took nothing in hand" something_held
# The program sets the mouse on the plane's far corner, near the view's
# right edge: the keys take it left, clear of the edge where the view pans.
arrow_keys Left Left
accept_polygon 177
if within 50 nothing_held; then
  passed "\"Accept Polygon\" on the plane in hand put it down: the Selection and Options menus went"
else
  failed "\"Accept Polygon\" on the plane in hand left it in hand: the Selection and Options menus stayed"
  xdotool key Escape
fi
save_open_board_again
exit_program
reopen_newest
polygons "$WORK/polygons.1"
cat "$WORK/polygons.1"
awk -v dx=$((-2 * STEP)) '$1 == 8 { for (i = 3; i < NF; i += 2) $i += dx } { print }' "$WORK/polygons.0" \
  >"$WORK/polygons.expected"
if cmp -s "$WORK/polygons.expected" "$WORK/polygons.1"; then
  passed "the saved plane lies two steps left, where \"Accept Polygon\" put it down"
else
  failed "the saved plane is not two steps left of where it was:"
  diff "$WORK/polygons.expected" "$WORK/polygons.1"
fi

# ---- A keepout of two corners ----------------------------------------------------------------
# The board as it was saved, opened again: "Insert", "Keepout", "Keepout".
mouse_off_view
shoot
cp "$WORK/shot.png" "$WORK/free.png"
choose_insert k
xdotool key Return
sleep 0.4  # a person's pace: the menus close, then the first corner
CX=$((VX + VW / 2)) CY=$((VY + 60))
click_at $((CX - 60)) "$CY"
click_at $((CX + 60)) "$CY"
xdotool mousemove $((CX + 60)) $((CY + 50))
wait_for 50 "the keepout's first corners put nothing in hand" something_held
accept_polygon 115
if within 50 window_named "^Error$"; then
  passed "\"Accept Polygon\" on a keepout of two corners said a polygon needs three"
  answer_box "$(xdotool search --name "^Error$" | head -n 1)" Return
else
  failed "\"Accept Polygon\" on a keepout of two corners said nothing"
fi
# The entry goes on: a third corner, and "Accept Polygon" stores it.
if something_held; then
  passed "the keepout of two corners is still being entered"
  click_at $((CX + 60)) $((CY + 50))
  accept_polygon 115
  within 50 nothing_held || failed "\"Accept Polygon\" on a keepout of three corners left it in hand"
else
  failed "\"Accept Polygon\" on a keepout of two corners dropped the entry"
fi
# One corner is nothing to keep: "Accept Polygon" drops it without a word.
choose_insert k
xdotool key Return
sleep 0.4  # a person's pace: the menus close, then the corner
click_at $((CX - 60)) $((CY + 100))
xdotool mousemove $((CX + 60)) $((CY + 100))
wait_for 50 "the second keepout's corner put nothing in hand" something_held
accept_polygon 115
within 50 nothing_held || failed "\"Accept Polygon\" on a keepout of one corner left it in hand"
if window_named "^Error$"; then
  failed "\"Accept Polygon\" on a keepout of one corner showed a message"
  answer_box "$(xdotool search --name "^Error$" | head -n 1)" Return
else
  passed "\"Accept Polygon\" on a keepout of one corner dropped it without a message"
fi
save_open_board_again
exit_program
reopen_newest
polygons "$WORK/polygons.2"
cat "$WORK/polygons.2"
# One line more, a keepout (41) on its layer with its three corners.
added=$(diff "$WORK/polygons.1" "$WORK/polygons.2" | grep '^[<>]')
set -- $added
if [ "$(echo "$added" | wc -l)" -eq 1 ] && [ "${1:-}" = ">" ] && [ "${2:-}" = 41 ] && [ $# -eq 9 ]; then
  passed "the saved board holds the keepout of three corners alone beside its plane as it was"
else
  failed "the saved board does not hold the one keepout of three corners:"
  echo "$added"
fi
exit_program
finish_checks
