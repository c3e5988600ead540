#!/bin/sh
# What is in hand changes only as the designer asks, on the real window:
# each edit is saved ("File", "Save") and the board read back item by item
# (pl3_projectgen points and tracks) against what the edit should give, and
# what is in hand is seen by the pixels of screenshots. The README's first
# board (pl3_projectgen groupmove: parts R1, R2 and C1, five top-layer
# tracks, a via on GND's corner and a bottom plane under them all) is opened
# through "File", "Open General..." and the explorer; then, with the mouse
# and the keys through xdotool:
#   - "Select" (Space over an empty spot), a click on GND's upright leg over
#     the plane and "Track - Top Layer" from the menu of the items there, W,
#     Home and Down ten times (50 thou) and Enter in "Select Size", and Enter
#     again with the mouse left where it was: the leg is saved 50 thou wide
#     and every point of the board where it was;
#   - GND's flat leg picked the same way and widened through "Options",
#     "Set Size...", the mouse going to the menu and over the dialog, and a
#     click with the mouse where the program put it back: the same;
#   - VIN's track picked the same way, L, the mouse moved about over the
#     view while "Select Layer" is up and the bottom copper's key "2" typed
#     there, then Enter: the track is saved on the bottom copper (layer 32)
#     and every point where it was;
#   - a rectangle dragged round the whole board and let go: nothing moves
#     until a key does; Right three times and Down twice draw the plane's
#     ghost outline three and two steps of 1/20 inch (60 and 40 pixels)
#     away, and Enter puts the board down: saved, every item shifted by
#     exactly three and two steps;
#   - R2 picked by a click on its body, Left twice and Up once: its outline's
#     ghost drawn two steps left and one up; Enter: saved, R2 alone moved so.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_edits_in_hand_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_edits_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_edits_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_edits_in_hand_check.png
RELEASE_DIR=$(dirname "${RELEASE:-.}")/..
if [ -n "$RELEASE" ] && [ -x "$RELEASE" ] && { [ ! -x "$PL3" ] || [ "$RELEASE" -nt "$PL3" ]; } &&
  [ -x "$RELEASE_DIR/tools/projectgen/pl3_projectgen" ]; then
  PL3=$RELEASE
  PROJECTGEN=$RELEASE_DIR/tools/projectgen/pl3_projectgen
fi
. "$(dirname "$0")/xvfb_support.sh"

open_first_board
STEP=1828800  # 1/20 inch, the step of an arrow key while items are in hand
FIFTY=914400  # the half width of a 50-thou track
list_tracks "$PROJECT" Main
cp "$WORK/tracks" "$WORK/tracks.0"
# The legs by their ends (pl3_projectgen groupmove): GND's upright leg from
# the via up to R1's pad, its flat leg from C1's pad to the via, and VIN's
# track between R1 and R2.
leg() { awk -v n="$1" '$1 == "track" && ++k == n { print $3, $4, $5, $6 }' "$WORK/points.0"; }
UPRIGHT=$(leg 1) FLAT=$(leg 2) VIN=$(leg 5)
# The middle of a leg on the screen: middle X1 Y1 X2 Y2 -> "x y".
middle() { echo "$(px $((($1 + $3) / 2))) $(py $((($2 + $4) / 2)))"; }

# ---- Picking a track over the plane ---------------------------------------------------------------
# "Select", then a click over the track and the plane opens the menu of the
# two; its first line, "Track - Top Layer", is clicked: the program then sets
# the mouse on the track's middle.
pick_track_at() {
  select_tool
  pick_first_at "$1" "$2"
}
# Saves the board and compares it with the expected points and tracks:
# check_saved WHAT EXPECTED_POINTS EXPECTED_TRACKS (sorted files).
check_saved() {
  save_open_board
  points "$WORK/points"
  list_tracks "$PROJECT" Main
  sort "$WORK/points" >"$WORK/points.saved"
  sort "$WORK/tracks" >"$WORK/tracks.saved"
  if cmp -s "$2" "$WORK/points.saved" && cmp -s "$3" "$WORK/tracks.saved"; then
    passed "$1"
  else
    failed "$1: the saved board differs from what the edit should give:"
    diff "$2" "$WORK/points.saved"
    diff "$3" "$WORK/tracks.saved"
  fi
}
# The tracks list with the track of the given ends given a half width, or a
# layer: with_track X1 Y1 X2 Y2 width|layer VALUE FILE.
with_track() {
  awk -v e="$1 $2 $3 $4" -v what="$5" -v v="$6" '
    $1 == "track" && ($3 " " $4 " " $5 " " $6) == e { if (what == "width") $7 = v; else $2 = v }
    { print }' "$7" | sort
}
sort "$WORK/points.0" >"$WORK/points.expected"
# What is in hand put down (or taken) by an xdotool command: the view
# changes and then stands still, so that what comes after finds the edit
# made and drawn. put_down WHAT XDOTOOL_ARGS...
put_down() {
  what=$1
  shift
  mark_screen
  xdotool "$@"
  within 50 view_settled || failed "the view did not change after $what"
}
# The ghost of what is in hand drawn where the keys took it, on a view that
# stands still: ghost_moved PIXELS X Y W H... (boxes whose changed pixels
# against held.png add up to more than PIXELS; MOVED is their sum).
ghost_moved() {
  MOVED=0
  view_still || return 1
  least=$1
  shift
  while [ $# -ge 4 ]; do
    MOVED=$((MOVED + $(changed_between "$WORK/held.png" "$WORK/shot.png" "$1" "$2" "$3" "$4")))
    shift 4
  done
  [ "$MOVED" -ge "$least" ]
}

# ---- W on GND's upright leg, Enter without moving the mouse ---------------------------------------
centre_board
set -- $(middle $UPRIGHT)
pick_track_at "$1" "$2"
xdotool key w
choose_fifty_thou "W on GND's upright leg"
focus_frame
put_down "Enter on GND's upright leg" key Return
with_track $UPRIGHT width "$FIFTY" "$WORK/tracks.0" >"$WORK/tracks.expected"
check_saved "W and Enter widened GND's upright leg to 50 thou and moved nothing" \
  "$WORK/points.expected" "$WORK/tracks.expected"

# ---- "Options", "Set Size..." on GND's flat leg, a click without moving the mouse -----------------
set -- $(middle $FLAT)
pick_track_at "$1" "$2"
options_fifty_thou "GND's flat leg"
focus_frame
put_down "a click on GND's flat leg" click 1
with_track $FLAT width "$FIFTY" "$WORK/tracks.expected" >"$WORK/tracks.next"
mv "$WORK/tracks.next" "$WORK/tracks.expected"
check_saved "\"Options\", \"Set Size...\" and a click widened GND's flat leg and moved nothing" \
  "$WORK/points.expected" "$WORK/tracks.expected"

# ---- L on VIN's track, the mouse moved while "Select Layer" is up ---------------------------------
set -- $(middle $VIN)
pick_track_at "$1" "$2"
xdotool key l
if within 50 window_named "^Select Layer$"; then
  DIALOG=$(xdotool search --name "^Select Layer$" | head -n 1)
  for at in "$((VX + 40)) $((VY + 40))" "$((VX + VW - 40)) $((VY + VH - 40))" "$((VX + VW / 2)) $((VY + 60))"; do
    xdotool mousemove $at
    sleep 0.2  # a hand's pace: moves made over the open dialog, one by one
  done
  focus_window "$DIALOG"
  xdotool type 2
  within 50 window_gone "^Select Layer$" || failed "\"Select Layer\" stayed after its key \"2\""
else
  failed "L on VIN's track opened no \"Select Layer\""
fi
focus_frame
put_down "Enter on VIN's track" key Return
with_track $VIN layer 32 "$WORK/points.expected" >"$WORK/points.next"
mv "$WORK/points.next" "$WORK/points.expected"
with_track $VIN layer 32 "$WORK/tracks.expected" >"$WORK/tracks.next"
mv "$WORK/tracks.next" "$WORK/tracks.expected"
check_saved "L and the bottom copper's key moved VIN's track to the bottom copper and nothing else" \
  "$WORK/points.expected" "$WORK/tracks.expected"

# ---- The arrow keys move a rectangle selection ----------------------------------------------------
# Let go, the rectangle holds the board where it was (the mouse set on its
# first item moves nothing), the plane shown as its ghost's outline; each key
# moves it 20 pixels: the outline's top edge then runs 40 pixels below where
# the copper's was, from 60 pixels right of its corner.
centre_board
select_tool
xdotool mousemove $((PX0 - 12)) $((PY0 - 12))
sleep 0.3  # a hand's pace: the mouse comes to rest before the press
xdotool mousedown 1
glide $((PX0 - 12)) $((PY0 - 12)) $((PX1 + 12)) $((PY1 + 12))
put_down "the rectangle was let go" mouseup 1
cp "$WORK/shot.png" "$WORK/held.png"
arrow_keys Right Right Right Down Down
within 50 ghost_moved $(((PX1 - PX0 - 80) / 2)) $((PX0 + 70)) $((PY0 + 39)) $((PX1 - PX0 - 80)) 3
EDGE=$MOVED
echo "the plane's ghost edge 40 pixels down after the keys: $EDGE changed pixels"
[ "${EDGE:-0}" -ge $(((PX1 - PX0 - 80) / 2)) ] &&
  passed "the arrow keys move the ghost of the rectangle selection ($EDGE pixels of the plane's edge drawn 40 pixels down)" ||
  failed "the ghost of the rectangle selection stayed under the arrow keys ($EDGE pixels of the plane's edge drawn 40 pixels down)"
put_down "Enter on the rectangle selection" key Return
shifted $((3 * STEP)) $((2 * STEP)) "$WORK/points.expected" >"$WORK/points.next"
mv "$WORK/points.next" "$WORK/points.expected"
awk -v dx=$((3 * STEP)) -v dy=$((2 * STEP)) '{ $3 += dx; $4 += dy; $5 += dx; $6 += dy; print }' \
  "$WORK/tracks.expected" | sort >"$WORK/tracks.next"
mv "$WORK/tracks.next" "$WORK/tracks.expected"
check_saved "Right three times, Down twice and Enter moved the whole board by exactly 3 and 2 steps of 1/20 inch" \
  "$WORK/points.expected" "$WORK/tracks.expected"
WX0=$((WX0 + 3 * STEP)) WY0=$((WY0 + 2 * STEP))

# ---- The arrow keys move a part picked by its body ------------------------------------------------
# R2's outline is 70 by 30 pixels about its origin: its long edges' ghost
# rows, 16 pixels above and 14 below it, drawn 40 pixels left and 20 up.
centre_board
set -- $(awk '$1 == "placed" && $2 == "R2" { print $3, $4 }' "$WORK/points.expected")
R2X=$(px "$1") R2Y=$(py "$2")
select_tool
xdotool mousemove "$R2X" "$R2Y"
sleep 0.3  # a hand's pace: the mouse comes to rest before the click
put_down "a click on R2's body" click 1
cp "$WORK/shot.png" "$WORK/held.png"
arrow_keys Left Left Up
NX=$((R2X - 40)) NY=$((R2Y - 20))
within 50 ghost_moved 80 $((NX - 30)) $((NY - 17)) 61 3 $((NX - 30)) $((NY + 13)) 61 3
FRAME=$MOVED
echo "R2's outline ghost two steps left and one up: $FRAME changed pixels"
[ "$FRAME" -ge 80 ] && passed "the arrow keys move the ghost of the part in hand ($FRAME pixels of its outline)" ||
  failed "the ghost of the part in hand stayed under the arrow keys ($FRAME pixels of its outline where it went)"
put_down "Enter on R2" key Return
awk -v dx=$((-2 * STEP)) -v dy=$((-STEP)) '$1 == "placed" && $2 == "R2" { $3 += dx; $4 += dy } { print }' \
  "$WORK/points.expected" | sort >"$WORK/points.next"
mv "$WORK/points.next" "$WORK/points.expected"
check_saved "Left twice, Up once and Enter moved R2 alone by exactly 2 and 1 steps of 1/20 inch" \
  "$WORK/points.expected" "$WORK/tracks.expected"

xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
shoot
within 30 view_still
finish_checks
