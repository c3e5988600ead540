#!/bin/sh
# A slot keeps its drill layer whatever layer is asked for while it is drawn,
# on a private X server, the status bar read from screenshots pixel for
# pixel against the bar pl3_projectgen draws holding the texts expected
# (check_status), and the saved board listed (pl3_projectgen tracks):
#   - a four-layer board (pl3_projectgen statusboard with 4 layers):
#     "Insert", "Slot", "Plated", a first segment put down and a corner
#     turned; the bar names "Plated Slot", its size and "Add New Track";
#   - Set Layer (L) on the slot in hand, and the top layer's key "1" should
#     a "Select Layer" dialog come up: the bar still names "Plated Slot";
#   - the second segment put down, the slot ended and the board saved: both
#     segments are plated slots on the plated slot layer (129), none on a
#     copper layer.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_slot_layer_check.png in OUTPUT_DIR.
#   usage: xvfb_slot_layer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_slot_layer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_slot_layer_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_status_board
SLOT_LAYER="Plated Slot" SLOT="Plated Slot 0.4 mm"

# "Insert", "Slot" (its "s"), and the submenu's first item, "Plated".
choose_insert s
xdotool key Return
sleep 0.4
click_at "$(sx 7)" "$(sy 9)"
glide "$(sx 7)" "$(sy 9)" "$(sx 12)" "$(sy 9)"
xdotool click 1
glide "$(sx 12)" "$(sy 9)" "$(sx 12)" "$(sy 13)"
check_status "A plated slot's first segment put down" "$SLOT_LAYER" "$SLOT" "Add New Track"

xdotool key l
if within 30 window_named "^Select Layer$"; then
  echo "note: L on the slot in hand asked for a layer; the top layer's key given"
  xdotool key 1
  wait_for 150 "the \"Select Layer\" dialog stayed after its key" no_window_named "^Select Layer$"
fi
check_status "L on the slot being drawn, the mouse still" "$SLOT_LAYER" "$SLOT" "Add New Track"

xdotool click 1
sleep 0.4
xdotool key Escape
xdotool key Escape
sleep 0.4
save_open_board
"$PROJECTGEN" tracks "$PROJECT" Main >"$WORK/tracks" || fail "the saved board could not be read"
grep '^platedslot ' "$WORK/tracks"
on_slot_layer=$(awk '$1 == "platedslot" && $2 == 129' "$WORK/tracks" | wc -l)
elsewhere=$(awk '$1 == "platedslot" && $2 != 129' "$WORK/tracks" | wc -l)
if [ "$on_slot_layer" -eq 2 ] && [ "$elsewhere" -eq 0 ]; then
  passed "saved: the slot's two segments on the plated slot layer"
else
  failed "saved: $on_slot_layer slot segments on the plated slot layer, $elsewhere on another layer"
fi
exit_without_saving
finish_checks
