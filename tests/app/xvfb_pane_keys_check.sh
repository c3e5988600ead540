#!/bin/sh
# Keys go to the window that has the keyboard, as the README says where it
# first names the command keys; checked on a private X server by pixels.
# On a new board with a straight track, one click in the "Layers" pane's list
# gives the list the keyboard: Backspace (Undo), Shift+Backspace (Redo) and
# F2 (Save) go to the list and leave the board as it was (Down, pressed
# after them, moves the list's selection: the keys before it have been
# taken), and the view draws no cross-hair under the mouse. A click in the
# view gives it the keyboard back and does nothing else: the cross-hair
# follows the mouse, Backspace takes the track back, Shift+Backspace brings
# it again and F2 asks where to save the new board.
#   usage: xvfb_pane_keys_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pane_keys_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_pane_keys_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The list's selection colour fills most of the row whose middle is at y
# (its name column) in the last screenshot.
row_selected() { [ "$(count_colour $((X + 516)) $(($1 - 5)) 90 10 0078D7)" -gt 500 ]; }
first_row_selected() { shoot; row_selected "$FIRST_ROW"; }
second_row_selected() { shoot; row_selected "$SECOND_ROW"; }
track_pixels() { count_colour "$VX" "$VY" "$VW" "$VH" "$colour"; }
track_gone() { shoot; [ "$(track_pixels)" -lt $((TRACK / 10)) ]; }
track_back() { shoot; [ "$(track_pixels)" -gt $((TRACK * 9 / 10)) ]; }
crosshair_at_mouse() { shoot; crosshair_through "$MOUSE_X" "$MOUSE_Y"; }

start_xvfb
start_program
new_board_with_track 2 6
TRACK=$(track_pixels)
echo "the track: $TRACK pixels of #$colour"

# One click on the list's "Top Layer" row (the second; rows are 16 pixels
# high) gives the list the keyboard.
focus_frame
show_layers_tab
FIRST_ROW=$((Y + 308)) SECOND_ROW=$((Y + 324))
xdotool mousemove $((X + 530)) "$FIRST_ROW" click 1
wait_for 50 "the click did not select the Layers list's row" first_row_selected
# A person's pace between the keys; Down after them shows they were taken.
xdotool key BackSpace
sleep 0.2
xdotool key shift+BackSpace
sleep 0.2
xdotool key F2
sleep 0.2
xdotool key Down
if within 50 second_row_selected; then
  passed "the keys went to the Layers list (Down after them moved its selection)"
else
  failed "Down after the keys did not move the Layers list's selection"
fi
# Judged on a view that stands still: a repaint the keys brought is drawn.
within 50 view_still || failed "the view kept changing after the keys in the list"
left=$(track_pixels)
[ "$left" -gt $((TRACK * 9 / 10)) ] &&
  passed "Backspace, Shift+Backspace and F2 in the list left the board as it was ($left pixels of track)" ||
  failed "the keys in the list changed the board ($TRACK pixels of track before, $left after)"
window_named "^Save As$" && failed "F2 in the list asked where to save the board" ||
  passed "F2 in the list saved nothing"
# Over the view, the mouse draws no cross-hair while the list has the keys.
# Up, pressed after the moves, moves the list's selection back: once it is
# drawn and the view stands still, the program has taken the moves and
# drawn what they bring.
MOUSE_X=$((VX + VW / 2)) MOUSE_Y=$((VY + VH * 3 / 4))
xdotool mousemove $((MOUSE_X - 10)) $((MOUSE_Y - 10))
sleep 0.2  # a hand's pace between the two moves
xdotool mousemove "$MOUSE_X" "$MOUSE_Y"
xdotool key Up
moves_taken() { first_row_selected && view_still; }
within 50 moves_taken || failed "Up after the moves over the view did not move the Layers list's selection back"
[ "$(crosshair_lines)" -eq 0 ] && passed "the view draws no cross-hair while the list has the keys" ||
  failed "the view drew a cross-hair while the list had the keys"

# A click in the view (on no item) gives it the keys back and does nothing
# else: the next Backspace is Undo of the idle board.
xdotool click 1
within 50 crosshair_at_mouse && passed "after a click in the view the cross-hair follows the mouse" ||
  failed "after a click in the view no cross-hair follows the mouse"
xdotool key BackSpace
within 50 track_gone && passed "after a click in the view Backspace took the track back" ||
  failed "after a click in the view Backspace left the track ($(track_pixels) pixels)"
xdotool key shift+BackSpace
within 50 track_back && passed "Shift+Backspace brought the track again" ||
  failed "Shift+Backspace did not bring the track back ($(track_pixels) pixels)"
xdotool key F2
if within 50 window_named "^Save As$"; then
  passed "F2 in the view asked where to save the new board"
  xdotool key Escape
  wait_for 50 "the save dialog stayed after Escape" window_gone "^Save As$"
else
  failed "F2 in the view opened no save dialog"
fi
finish_checks
