#!/bin/sh
# Keys after a menu of the bar, dropped with the mouse, is closed by Escape,
# on a private X server, checked by the saved board's tracks
# (pl3_projectgen tracks): a board of three tracks, all of them taken with a
# band and deleted (Delete), the deletion undone (Backspace); then "Edit"
# clicked on the menu bar, Escape, and Shift+Backspace: the deletion is
# redone, so the saved board holds no track. Had the bar kept the keys after
# Escape, the redo would be lost and the three tracks saved.
#   usage: xvfb_menu_escape_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_menu_escape_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_menu_escape_keys_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Keys.p3p"
"$PROJECTGEN" board "$PROJECT" Main --tracks 3 --layers 2 >/dev/null || fail "the test board could not be written"
list_tracks "$PROJECT" Main
[ "$(track_count)" -eq 3 ] || fail "the test board does not hold three tracks"
start_xvfb
start_program "$PROJECT"
find_view
focus_frame
# The tracks reach the edges of the view the board is saved with: one step
# of the wheel out brings them all well inside, and a band over the view,
# clear of the edge zones where a resting hand pans the view, takes them all.
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view sees the mouse arrive before the wheel
view_changes 50 "the wheel did not zoom the view out" xdotool click 5
xdotool mousemove $((VX + 40)) $((VY + 40))
sleep 0.3  # a person's pace: the view sees the mouse arrive before the press
xdotool mousedown 1
glide $((VX + 40)) $((VY + 40)) $((VX + VW - 40)) $((VY + VH - 40))
xdotool mouseup 1
# Each key's result is read back from the saved board before the next key.
tracks_saved() {
  save_open_board_again
  list_tracks "$PROJECT" Main
  [ "$(track_count)" -eq "$1" ]
}
xdotool key Delete
within 100 tracks_saved 0 || fail "Delete after the band left $(track_count) tracks"
xdotool key BackSpace
within 100 tracks_saved 3 || fail "Backspace did not bring the three tracks back ($(track_count))"
EDIT=$((X + 110))
xdotool mousemove "$EDIT" $((Y + 9)) click 1
wait_for 150 "the Edit menu did not open" menu_shown "$EDIT"
xdotool key Escape
wait_for 50 "the Edit menu stayed after Escape" menu_gone "$EDIT"
xdotool key shift+BackSpace
if within 100 tracks_saved 0; then
  passed "Shift+Backspace after Escape closed the Edit menu redid the deletion"
else
  failed "Shift+Backspace after Escape closed the Edit menu was lost: the saved board holds $(track_count) tracks"
fi
shoot
finish_checks
