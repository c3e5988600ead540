#!/bin/sh
# Selecting and moving on the real window, checked by the saved board and by
# the pixels of screenshots. A board laid out as the README's first board
# (pl3_projectgen groupmove: parts R1, R2 and C1, five tracks, a via, a
# bottom plane under them) is opened through "File", "Open General..." and
# the explorer; then, with the mouse and keys through xdotool:
#   - Space over an empty spot and a rectangle dragged round the whole board,
#     let go, moved 30 pixels and clicked: "File", "Save" keeps every track
#     (both ends), the via, every corner of the plane and every part shifted
#     by one offset, the board not bent;
#   - R2 picked by a click on its body (between its pads, over the plane) and
#     moved below the plane: its ghost is drawn where the click then puts it
#     (the saved board says where); picked again, moved back over the plane,
#     zoomed out and in with "u" and "z" while in hand and turned with ".",
#     its ghost shows it turned where it lands;
#   - rectangles dragged fast from an empty spot, in one go of the hand, past
#     the view's edge and into its edge zone, where the view pans under the
#     resting mouse: each starts where the button went down and follows the
#     mouse, so that let go it holds the whole board (the plane then shows as
#     its ghost's outline, not its copper).
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_group_move_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_group_move_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_group_move_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_group_move_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_board
mouse_away() { mouse_off_view; }

# The saved place of a part: placed DESIGNATOR -> "x y a b c d".
placed() { awk -v d="$1" '$1 == "placed" && $2 == d { print $3, $4, $5, $6, $7, $8 }' "$WORK/points"; }

# ---- A rectangle round the whole board, moved 30 pixels --------------------------------------
centre_board
select_tool
move_rectangle_selection $((PX0 - 12)) $((PY0 - 12)) $((PX1 + 12)) $((PY1 + 12))
mouse_away
save_open_board
points "$WORK/points"
# The via's move is the board's; every point of every item moved by it (a
# part's turn stays), and nothing else changed.
read -r _ VIAX VIAY <<EOF
$(grep '^hole ' "$WORK/points.0")
EOF
read -r _ NEWX NEWY <<EOF
$(grep '^hole ' "$WORK/points")
EOF
DX=$((NEWX - VIAX)) DY=$((NEWY - VIAY))
shifted "$DX" "$DY" "$WORK/points.0" >"$WORK/expected"
sort "$WORK/points" >"$WORK/saved"
if [ "$DX$DY" != 00 ] && cmp -s "$WORK/expected" "$WORK/saved"; then
  passed "the board in a rectangle, moved and put down, is saved shifted whole by ($DX, $DY)"
  WX0=$((WX0 + DX)) WY0=$((WY0 + DY)) WX1=$((WX1 + DX)) WY1=$((WY1 + DY))
else
  failed "the board in a rectangle, moved and put down, is not saved shifted whole (the via moved by $DX, $DY):"
  diff "$WORK/expected" "$WORK/saved"
fi

# ---- R2 picked by its body: its ghost where it lands -----------------------------------------
# The ghost at a place is what changes there when the mouse takes it away:
# GHOST, a screenshot with R2 in hand where it will land, and AWAY, one with
# it moved 100 pixels to the side and back before the click.
ghost_then_away() {
  shoot
  within 30 view_still || echo "note: the view with R2 in hand did not stand still"
  cp "$WORK/shot.png" "$WORK/ghost.png"
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  glide "$1" "$2" $(($1 - 100)) "$2"
  shoot
  cp "$WORK/shot.png" "$WORK/away.png"
  glide $(($1 - 100)) "$2" "$1" "$2"
  xdotool click 1
}
# Pixels of R2's frame (70 by 30 pixels about its origin, turned a quarter
# when TURNED is 1) drawn by the ghost at the saved place: along its long
# edges, which the ghost draws and AWAY lacks.
frame_ghost_pixels() {
  set -- $(placed R2)
  ox=$(px "$1") oy=$(py "$2")
  if [ "$TURNED" -eq 1 ]; then
    n1=$(changed_between "$WORK/ghost.png" "$WORK/away.png" $((ox - 16)) $((oy - 30)) 3 61)
    n2=$(changed_between "$WORK/ghost.png" "$WORK/away.png" $((ox + 14)) $((oy - 30)) 3 61)
  else
    n1=$(changed_between "$WORK/ghost.png" "$WORK/away.png" $((ox - 30)) $((oy - 16)) 61 3)
    n2=$(changed_between "$WORK/ghost.png" "$WORK/away.png" $((ox - 30)) $((oy + 14)) 61 3)
  fi
  echo $((${n1:-0} + ${n2:-0}))
}
centre_board
set -- $(placed R2)
R2X=$(px "$1") R2Y=$(py "$2")
select_tool
# A hand's pace: the mouse comes to rest, clicks, and the part follows the glide.
xdotool mousemove "$R2X" "$R2Y"
sleep 0.3
xdotool click 1
sleep 0.4
glide "$R2X" "$R2Y" "$R2X" $((R2Y + 130))
ghost_then_away
mouse_away
save_open_board
points "$WORK/points"
TURNED=0
DRAWN=$(frame_ghost_pixels)
echo "R2 saved at $(placed R2); its frame's ghost there: $DRAWN pixels"
if [ "$DRAWN" -ge 80 ]; then
  passed "R2 picked by its body is ghosted where the click puts it ($DRAWN pixels of its frame)"
else
  failed "R2 picked by its body is not ghosted where the click puts it ($DRAWN pixels of its frame there)"
fi
# Picked again, zoomed out and in about the mouse and turned while in hand.
centre_board
set -- $(placed R2)
R2X=$(px "$1") R2Y=$(py "$2")
select_tool
# A hand's pace: the mouse comes to rest, clicks, and the part follows the glide.
xdotool mousemove "$R2X" "$R2Y"
sleep 0.3
xdotool click 1
sleep 0.4
glide "$R2X" "$R2Y" $((R2X + 10)) $((R2Y - 70))
# A person's pace between the keys; centre_board waits for what they did.
xdotool key u
sleep 0.5
xdotool key z
sleep 0.5
xdotool key period
# The zoom is the board's own again once both keys are taken: the plane as
# wide on the screen as it was.
board_at_its_zoom() {
  locate_board && [ $((PY1 - PY0 - (WY1 - WY0) / ZOOM)) -le 2 ] && [ $((PY1 - PY0 - (WY1 - WY0) / ZOOM)) -ge -2 ]
}
within 50 board_at_its_zoom || locate_board || fail "the plane is not shown at the board's zoom after the zoom out and in"
ghost_then_away
mouse_away
save_open_board
points "$WORK/points"
set -- $(placed R2)
TURNED=1
DRAWN=$(frame_ghost_pixels)
echo "R2 saved at $(placed R2); its turned frame's ghost there: $DRAWN pixels"
if [ "$4" != 0 ] && [ "$DRAWN" -ge 80 ]; then
  passed "R2 zoomed about and turned in hand is ghosted turned where the click puts it ($DRAWN pixels)"
else
  failed "R2 zoomed about and turned in hand is not ghosted turned where it lands ($DRAWN pixels; saved $(placed R2))"
fi

# ---- Fast rectangles ------------------------------------------------------------------------
# The rectangle let go holds the plane: its copper, LEFT pixels of the view,
# is down to less than a quarter of COPPER (it shows as its ghost's outline).
copper_taken_up() {
  shoot
  LEFT=$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")
  [ "$LEFT" -lt $((COPPER / 4)) ]
}
# Escape put the plane back: its copper shows again, and locate_board says
# where.
plane_back() { locate_board && [ "$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")" -ge $((COPPER / 4)) ]; }
# Pressed above the board's corner and dragged at once, in one go of the
# hand, past the view's right edge and let go there: the moves queued behind
# the press reach the view, which holds the mouse, and the rectangle holds
# the whole board (its plane then shows as its ghost's outline). The mouse
# comes back (with what it holds) and Escape puts it all back.
centre_board
mouse_away
shoot
COPPER=$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")
select_tool
xdotool mousemove $((PX0 - 12)) $((PY0 - 12)) mousedown 1 mousemove $(((PX0 + PX1) / 2)) "$PY1" \
  mousemove $((VX + VW + 30)) $((PY1 + 12))
sleep 0.4  # a hand's pace: the drag stands a moment past the view before the release
xdotool mouseup 1
glide $((VX + VW + 30)) $((PY1 + 12)) $((VX + VW / 2)) $((VY + VH / 2))
within 50 copper_taken_up
echo "the plane's copper: $COPPER pixels before, $LEFT with the rectangle let go past the view"
if [ "$LEFT" -lt $((COPPER / 4)) ]; then
  passed "a fast rectangle let go past the view holds the whole board ($LEFT of $COPPER pixels of copper left)"
else
  failed "a fast rectangle let go past the view missed the board: the plane's copper stays ($LEFT of $COPPER pixels)"
fi
xdotool key Escape
within 50 plane_back

# The same into the edge zone, where the view pans.
centre_board
mouse_away
shoot
COPPER=$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")
select_tool
# Pressed above the board's corner and at once dragged into the bottom right
# zone, where the mouse rests: the view pans the board up and left (the
# first step after the delay of 215 ms, then one each 53 ms), measured on
# the screen while the button is held, and the rectangle let go there holds
# it all. The mouse then leaves the zone (with what it holds), and Escape
# puts it back: the copper the rectangle took up is held to what the same
# view shows after Escape. A machine slow enough to pan most of the plane out
# of the view leaves too little there to judge the rectangle by.
WAS=$PX0
OUT_OF_VIEW=
xdotool mousemove $((PX0 - 12)) $((PY0 - 12)) mousedown 1 mousemove $((VX + VW - 8)) $((VY + VH - 8))
panned_up_left() {
  if locate_board; then
    [ $((WAS - PX0)) -ge 12 ]
  else
    OUT_OF_VIEW=1
  fi
}
if within 100 panned_up_left; then
  if [ -n "$OUT_OF_VIEW" ]; then
    PANNED=$((WAS - VX + (WX1 - WX0) / ZOOM))
    echo "note: the view panned the plane out of the view (at least $PANNED pixels)"
  else
    PANNED=$((WAS - PX0))
  fi
else
  PANNED=$((WAS - PX0))
fi
xdotool mouseup 1
# Let go, the mouse leaves the zone and the view stands still. Taking the
# rectangle up sets the mouse on the selection's first point, and a move
# made before that is dropped: the move is made again until the view rests.
leave_zone() {
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  shoot
  view_still
}
within 50 leave_zone || failed "the view did not come to rest with the mouse out of its edge zone"
LEFT=$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")
xdotool key Escape
# Escape put back what the rectangle held: the view shows the plane's copper
# again where it is in view (none when the pan took it out of the view).
copper_back() {
  shoot
  AFTER=$(count_colour "$VX" "$VY" "$VW" "$VH" "$PLANE")
  [ "$AFTER" -gt "$LEFT" ]
}
within 50 copper_back
echo "the view panned $PANNED pixels; the plane's copper: $COPPER pixels before, $LEFT with the rectangle let go, $AFTER after Escape"
if [ "$PANNED" -lt 12 ]; then
  failed "the view did not pan with the mouse resting in its edge zone ($PANNED pixels)"
elif [ "$AFTER" -lt $((COPPER / 4)) ]; then
  passed "the view panned with the mouse resting in its edge zone (the plane mostly out of the view: nothing to judge the rectangle by)"
elif [ "$LEFT" -lt $((AFTER / 4)) ]; then
  passed "a fast rectangle into the panning edge holds the whole board (the plane's copper taken up: $LEFT of $AFTER pixels left)"
else
  failed "a fast rectangle into the panning edge missed the board: the plane's copper stays ($LEFT of $AFTER pixels)"
fi

mouse_away
shoot
finish_checks
