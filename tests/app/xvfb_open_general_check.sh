#!/bin/sh
# Opening a board inside a project on a private X server: the project is made
# by our container writer (pl3_projectgen, a board with tracks on the top and
# bottom layers); "File", "Open General..." takes its path in the real open
# dialog, the explorer lists the project's items and Enter on the board opens
# it in a document window showing its tracks; a click on the menu bar that a
# busy program takes together with the frame's focus-in opens the menu;
# "Straight Track" and two clicks
# add a track and "File", "Save" writes it into the project, where our reader
# finds it. After Exit and a new start the recently-used entry "&1" opens the
# board again; a track drawn then makes Exit ask to save, and Yes writes it.
# Started with the project's path on its command line the program opens the
# board at once; with a path that names no file it says so, and stays up.
# The last screenshot is kept as xvfb_open_general_check.png in OUTPUT_DIR.
#   usage: xvfb_open_general_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_open_general_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_open_general_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_open_general_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Demo.p3p"
"$PROJECTGEN" write "$PROJECT" Main >/dev/null || fail "the test project could not be written"

start_xvfb
start_program

open_through_explorer "$PROJECT"
set -- $(view_colour) 0
[ "$2" -gt 100 ] || fail "the opened board shows no track ($*)"
colour=$1
echo "passed: Open General... and the explorer opened the board (#$colour, $2 pixels)"

# The explorer took the keyboard with it. A program too busy to take the
# frame's focus-in before the click on the menu bar that follows it (held
# still here, as a loaded machine holds it) takes both at once: the click
# opens the menu all the same.
kill -STOP "$PROGRAM_PID"
focus_frame
xdotool mousemove $((X + 182)) $((Y + 9)) click 1
kill -CONT "$PROGRAM_PID"
wait_for 150 "a click on Insert that came with the frame's focus-in opened no menu" menu_shown $((X + 182))
xdotool key Escape
wait_for 50 "the Insert menu stayed after Escape" menu_gone $((X + 182))
echo "passed: a click on the menu bar taken with the frame's focus-in opens the menu"

# A track across the lower part of the view, then File, Save.
list_tracks "$PROJECT" Main
before=$(track_count)
draw_track $((VX + VW / 5)) $((VY + 4 * VH / 5)) $((VX + 4 * VW / 5)) $((VY + 4 * VH / 5))
open_file_menu document
xdotool key s
saved_tracks() { list_tracks "$PROJECT" Main && [ "$(track_count)" -eq $((before + 1)) ]; }
wait_for 50 "File, Save wrote no new track ($before before)" saved_tracks
echo "passed: a track drawn and File, Save wrote it into the project ($(track_count) tracks)"

# Exit: the saved board closes without a question.
open_file_menu document
xdotool key x
wait_for_exit
echo "passed: Exit after saving ended the program with 0"
saved=$(track_count)

# A new start: File, &1 opens the board again.
start_program
open_last_recent
view_shows_track() { shoot && [ "$(count_colour "$VX" "$VY" "$VW" "$VH" "$colour")" -gt 100 ]; }
wait_for 50 "the recently-used entry shows no track" view_shows_track
echo "passed: the recently-used entry opened the board again"

# A changed board asks on Exit; Yes saves it and the program ends.
draw_track $((VX + VW / 5)) $((VY + 3 * VH / 5)) $((VX + 4 * VW / 5)) $((VY + 3 * VH / 5))
open_file_menu document
xdotool key x
wait_for 100 "Exit with a changed board asked nothing" window_named "^Pelmora3$"
shoot
xdotool key Return
wait_for_exit
list_tracks "$PROJECT" Main
[ "$(track_count)" -eq $((saved + 1)) ] || fail "Yes to the save question on Exit wrote no new track ($saved before, $(track_count) now)"
echo "passed: Exit with a changed board asked, and Yes saved it ($(track_count) tracks)"


# A start with the project's path on the command line opens its board, the
# tracks on the screen as the explorer showed them.
start_program "$PROJECT"
wait_for 100 "the project on the command line opened no board window" view_shown
find_view
wait_for 50 "the board opened from the command line shows no track" view_shows_track
echo "passed: pl3 $PROJECT opened the board and shows its tracks"
open_file_menu document
xdotool key x
wait_for_exit

# A path that names no file: the open message names it, and after OK the
# frame comes up and stays, to be closed as ever.
"$PL3" "$WORK/Nowhere.p3p" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 150 "a missing project on the command line showed no message" window_named "^Pelmora3$"
box=$(xdotool search --name "^Pelmora3$" | head -n 1)
# The box takes its key only once it holds the keyboard and is painted:
# a Return sent before then goes to no one, and the box stays over the frame.
focus_window "$box" || fail "the message about a missing project did not take the keyboard"
message_painted() { box_face_painted "$box" 100; }
wait_for 100 "the message about a missing project was not painted" message_painted
xdotool key Return
wait_for 150 "the message about a missing project stayed after Return" window_id_gone "$box"
wait_for 150 "the frame did not come up after the message" window_named "^Pelmora 3$"
wait_for 100 "no frame window on the screen" frame_found
# The frame comes up painted and stays: the program has not ended by then.
frame_painted() { shoot && [ "$(count_colour "$X" "$Y" "$WIDTH" 20 F0F0F0)" -gt $((WIDTH * 5)) ]; }
wait_for 100 "the frame was not painted after the message" frame_painted
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after the message about a missing project"
echo "passed: pl3 with a missing project said so, and the frame stayed up"
open_file_menu
xdotool key x
wait_for_exit
