#!/bin/sh
# The status bar after Set Layer (L) chooses a layer by its key in the
# "Select Layer" dialog, on a private X server, its parts read from
# screenshots pixel for pixel against the bar pl3_projectgen draws holding
# the texts expected (check_status), the mouse kept still after the key so
# that only the command itself can have redrawn the bar:
#   - a four-layer board (pl3_projectgen statusboard with 4 layers):
#     "Insert", "Straight Track", a first segment on the top layer; L and
#     "2": the layer part names the first inner layer at once;
#   - "Planes", "Plane", two corners given: the layer, no size (a plane
#     has none) and "Add New Poly Plane"; L and "2": the first inner layer.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_status_layer_key_check.png in OUTPUT_DIR.
#   usage: xvfb_status_layer_key_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_status_layer_key_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_status_layer_key_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_status_board
# L over the view, "2" in the dialog (the first inner layer's key), the
# dialog waited out; the mouse does not move.
layer_by_key() {
  xdotool key l
  wait_for 150 "no \"Select Layer\" dialog after L" window_named "^Select Layer$"
  xdotool key 2
  wait_for 150 "the \"Select Layer\" dialog stayed after its key" no_window_named "^Select Layer$"
}

choose_insert t
click_at "$(sx 7)" "$(sy 9)"
glide "$(sx 7)" "$(sy 9)" "$(sx 9)" "$(sy 9)"
xdotool click 1
check_status "A track's first segment put down" "$TOP" "$TRACK" "Add New Track"
layer_by_key
check_status "L and 2 on the track being drawn, the mouse still" "$INNER1" "$TRACK" "Add New Track"
xdotool key Escape
xdotool key Escape
check_status "The track ended" "$INNER1" "" ""

# "Planes" stands right of "Symbols" on a board's bar; "Plane" is its "p".
choose_from_menu 325 Planes p
click_at "$(sx -9)" "$(sy 9)"
glide "$(sx -9)" "$(sy 9)" "$(sx -5)" "$(sy 9)"
xdotool click 1
glide "$(sx -5)" "$(sy 9)" "$(sx -5)" "$(sy 12)"
check_status "A plane being drawn" "$INNER1" "" "Add New Poly Plane"
xdotool key Escape
xdotool key Escape
finish_checks
