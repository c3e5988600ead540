#!/bin/sh
# Keys on a private X server, pressed where a user leaves the keyboard: with
# no window manager to hand the keyboard on, the program gives it back to
# the frame when a dialog goes, so that the board view hears the keys at
# once. "t" right after the "Create New PCB" dialog starts Straight Track and
# two clicks draw a track; the keypad's + while a track is being drawn gives
# it the next width; after "Save As" and its two dialogs, "t" draws again and
# F2 saves. The view shows the second track wider than the first and the
# third as the first; our reader finds the three tracks in the project.
# First Alt+F as a person types it, Alt let go only after the File menu has
# opened: the menu takes the keyboard as it opens, and stays open.
#   usage: xvfb_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_keys_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_keys_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program

focus_frame
xdotool keydown alt
sleep 0.2
xdotool key f
sleep 0.5
xdotool keyup alt
wait_for 150 "Alt+F opened no File menu" menu_shown $((X + 15))
sleep 1
menu_shown $((X + 15)) || fail "the File menu that Alt+F opened closed as Alt was let go"
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

# A new board; nothing touches the view after its dialog went.
new_board
ROW1=$((VY + VH / 4))
ROW2=$((VY + VH / 2))
ROW3=$((VY + 3 * VH / 4))
LEFT=$((VX + VW / 4))
RIGHT=$((VX + 3 * VW / 4))

# Two tracks by keys and clicks: "t" starts the tool each time, and the
# keypad's + before the second track's last click steps its width.
xdotool key t
sleep 0.4
click_track "$LEFT" "$ROW1" "$RIGHT" "$ROW1"
xdotool key t
sleep 0.4
click_track "$LEFT" "$ROW2" "$RIGHT" "$ROW2" KP_Add
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shoot
set -- $(view_colour) 0
colour=$1
[ "$2" -gt 300 ] || fail "no track drawn after the dialog went: the keys did not reach the view ($*)"
echo "passed: t after the Create New PCB dialog started the track tool (#$colour, $2 pixels)"
# The thickness of each track drawn across the middle column of the view,
# top to bottom (the clicks snap to the grid, so the rows are not exact).
thicknesses() {
  convert "$WORK/shot.png" -crop "1x${VH}+$((VX + VW / 2))+${VY}" +repage -fill black +opaque "#$colour" \
    -fill white -opaque "#$colour" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ]+' 'NR > 1 { lit = ($0 ~ /#FFFFFF/) }
      NR > 1 && lit { run++ } NR > 1 && !lit && run { printf "%d ", run; run = 0 } END { if (run) printf "%d ", run }'
}
set -- $(thicknesses)
[ $# -eq 2 ] || fail "not two tracks across the view: $*"
[ "$2" -gt "$1" ] || fail "the keypad's + did not widen the second track ($1, then $2 pixels thick)"
echo "passed: the keypad's + while drawing gave the second track the next width ($1, then $2 pixels thick)"

# File, Save As: a new project and the board's name, through two dialogs.
PROJECT="$WORK/Keys.p3p"
save_board_as "$PROJECT" Main
sleep 0.5

# Keys again, with nothing touched since the dialogs went: a third track, F2.
xdotool key t
sleep 0.4
click_track "$LEFT" "$ROW3" "$RIGHT" "$ROW3"
xdotool key F2
sleep 1
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shoot
set -- $(thicknesses)
[ $# -eq 3 ] && [ "$3" -eq "$1" ] || fail "the third track is not drawn at the first one's width: $*"
list_tracks "$PROJECT" Main
[ "$(track_count)" -eq 3 ] || fail "F2 saved $(track_count) tracks, not 3: $(cat "$WORK/tracks")"
echo "passed: after Save As, t drew a third track ($3 pixels thick) and F2 saved the three"

# Exit: the saved board closes without a question.
open_file_menu document
xdotool key x
wait_for_exit
echo "passed: Exit ended the program with 0"
