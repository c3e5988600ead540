#!/bin/sh
# The arced track tool taken from the Insert menu on the very first start
# (a fresh configuration, the missing-configuration box answered with Enter),
# on the README's first board (pl3_projectgen firstdesign), on a private X
# server of 1600x1000:
#   - "Insert", "Arc (Centre)": the status bar names the tool in hand with
#     its width ("Top Layer", "Arced Track 8 Thou") at once;
#   - a click for the centre: before the mouse moves again the bar names
#     the arc in hand and "Set Arc Radius";
#   - the mouse moved right in steps: the ghost follows (more of the view is
#     drawn in the ghost's red as the radius grows) and the bar still reads
#     "Set Arc Radius";
#   - Escape puts the arc away, and the board saved after holds no arc;
#   - "Insert", "Straight Track" and a click: before the mouse moves the bar
#     names the track in hand and "Add New Track"; Escape puts it away.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_first_start_arc_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_first_start_arc_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_first_start_arc_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_first_start_arc_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release
XVFB_SCREEN=1600x1000x24
TOP="Top Layer"

ITEM=Main
# start_xvfb makes the configuration folder new, and the home folder is new
# too: the start is a first one, and its box is answered with Enter.
mkdir -p "$WORK/home"
export HOME="$WORK/home"
FIRST_BOX=0
first_box_seen() { FIRST_BOX=1; }
ON_FIRST_START_BOX=first_box_seen
open_first_design
[ "$FIRST_BOX" -eq 1 ] && passed "the first start said its configuration was missing" ||
  failed "the start showed no box for the missing configuration: not a first start"
keep_free_bar
list_tracks "$PROJECT" "$ITEM"
ARCS_BEFORE=$(grep -c '^arc ' "$WORK/tracks")

# A row of the Insert menu, ROWY pixels below the frame's top, clicked as
# a hand does: insert_row ROWY NAME.
insert_row() {
  open_bar_menu 182 Insert
  xdotool mousemove $((X + 242)) $((Y + $1))
  sleep 0.3  # a person's pace: the row is lit before the click
  xdotool click 1
  wait_for 50 "the Insert menu stayed after the click on \"$2\"" menu_gone $((X + 182))
}
# The menu's second row, "Arc (Centre)".
insert_row 50 "Arc (Centre)"
check_status "Arc (Centre) from the Insert menu" "$TOP" "Arced Track 8 Thou" ""

# The centre clicked, then the mouse to the right in steps: each step
# redraws the ghost (pure red) with a larger radius, so more of the view
# about the centre is red; the cross hairs are not red.
CX=$((X + 660)) CY=$((Y + 360))
xdotool mousemove "$CX" "$CY"
sleep 0.2
xdotool mousemove $((CX + 2)) $((CY + 2))
sleep 0.2
xdotool click 1
# The click puts the centre down and the arc comes into hand: the bar says
# so at once, before the mouse moves again.
check_status "the arc's centre clicked, the mouse still" "$TOP" "Arced Track 8 Thou" "Set Arc Radius"
ghost_red() { count_colour $((CX - 100)) $((CY - 100)) 200 200 FF0000; }
ghost_grew() { shoot && [ "$(ghost_red)" -gt "$red" ]; }
mark_screen
xdotool mousemove $((CX + 12)) $((CY + 2))
within 30 view_settled || echo "note: the first step's view was not seen settled"
red=$(ghost_red)
grown=0
for step in 2 3 4 5 6; do
  xdotool mousemove $((CX + 2 + 10 * step)) $((CY + 2))
  within 30 ghost_grew && grown=$((grown + 1))
  red=$(ghost_red)
done
if [ "$grown" -ge 4 ]; then
  passed "the arc's ghost follows the mouse after the centre's click ($grown of 5 steps drew it larger)"
else
  failed "the arc's ghost does not follow the mouse after the centre's click ($grown of 5 steps drew it larger)"
fi
check_status "the arc's radius being set" "$TOP" "Arced Track 8 Thou" "Set Arc Radius"

xdotool key Escape
within 50 free_now || failed "Escape left the arc in hand"
save_open_board_again
list_tracks "$PROJECT" "$ITEM"
arcs=$(grep -c '^arc ' "$WORK/tracks")
if [ "$arcs" -eq "$ARCS_BEFORE" ]; then
  passed "the arc put away by Escape left no arc on the saved board"
else
  failed "the saved board holds $((arcs - ARCS_BEFORE)) new arcs after Escape:"
  grep '^arc ' "$WORK/tracks"
fi

# A straight track from the same menu: its first click puts its start down,
# and the bar names the track in hand before the mouse moves on.
insert_row 31 "Straight Track"
xdotool mousemove "$CX" "$CY"
sleep 0.2
xdotool mousemove $((CX + 2)) $((CY + 2))
check_status "Straight Track from the Insert menu" "$TOP" "Track 8 Thou" ""
xdotool click 1
check_status "the track's start clicked, the mouse still" "$TOP" "Track 8 Thou" "Add New Track"
xdotool key Escape
within 50 free_now || failed "Escape left the track in hand"

finish_checks
