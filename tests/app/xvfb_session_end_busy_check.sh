#!/bin/sh
# The session's end while the program is busy with long work that is not a
# script, on a private X server: a new board with a track drawn (a change),
# then "Insert DXF" (Ctrl+Shift+Z) of a DXF file of a million lines typed
# into its file dialog. While the import runs (reading the file, recording its
# undo step, drawing the board again), kill -TERM ends the program within
# five seconds with status 0, and the board's work lies in a backup.
# The next start asks "Recover the unsaved changes of ...?", and Enter (Yes)
# opens the board with its track; saved ("File", "Save As...") and listed,
# it holds its track and the import whole or nothing of it.
#   usage: xvfb_session_end_busy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_session_end_busy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_session_end_busy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_session_end_busy_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }

# A million short lines, in rows far to the right of the board's track and
# below its origin, where the world is: every one is stored.
DXF="$WORK/large.dxf"
awk 'BEGIN {
  printf "0\nSECTION\n2\nENTITIES\n"
  for (i = 0; i < 1000000; i++) {
    y = -(int(i / 1000) % 1000)
    printf "0\nLINE\n10\n%d\n20\n%d\n11\n%d\n21\n%d\n", 500 + i % 1000, y, 501 + i % 1000, y
  }
  printf "0\nENDSEC\n0\nEOF\n"
}' >"$DXF" || fail "the DXF file could not be written"

start_xvfb

# A new board with a track drawn, then Insert DXF of the large file typed
# into its dialog, and kill -TERM DELAY seconds after the dialog closed: the
# program ends with 0 within five seconds, a backup written. The signal meets
# the file being read, or the import's undo step being recorded and the
# board being drawn again: the import is taken out or kept whole, never the
# work lost. import_ended_by_sigterm DELAY
import_ended_by_sigterm() {
  rm -rf "$XDG_CONFIG_HOME/pelmora3/backups"
  start_program
  new_board_with_track 1 3
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  xdotool key ctrl+shift+z
  wait_for 50 "no \"Select DXF File\" dialog" window_focused "^Select DXF File$"
  xdotool type --delay 10 "$DXF"
  xdotool key Return
  wait_for 50 "the file dialog stayed" no_window_named "^Select DXF File$"
  # The moment of the import the signal is to meet.
  sleep "$1"
  program_ended && fail "the program ended during the import"
  end_by_sigterm "$1 s into Insert DXF"
  [ -n "$(backups)" ] || fail "SIGTERM $1 s into Insert DXF left no backup"
  passed "SIGTERM $1 s into Insert DXF ended the program with 0 within five seconds, a backup written"
}
for delay in 0.5 3 6; do import_ended_by_sigterm "$delay"; done
BOARD_VX=$VX BOARD_VY=$VY BOARD_VW=$VW BOARD_VH=$VH

# The next start asks in a box captioned "Pelmora3"; Enter answers Yes.
"$PL3" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 300 "the next start offered no recovery" window_named "^Pelmora3$"
box=$(xdotool search --name "^Pelmora3$" | head -n 1)
# The box takes its key once it holds the keyboard and is painted.
focus_window "$box" || fail "the recovery question did not take the keyboard"
recovery_painted() { box_face_painted "$box" 100; }
wait_for 100 "the recovery question was not painted" recovery_painted
xdotool key Return
wait_for 100 "the recovery question stayed after Return" window_id_gone "$box"
wait_for 100 "no frame window on the screen" frame_found
# When the backup holds the import whole (a fast program finishes it before
# the signal), its rows of lines cut the view's black into bands too narrow
# to find the view by. The recovered board then stands where the new board
# stood, the frame keeping its place, and is looked at there.
if poll_for 100 view_shown; then
  find_view
else
  echo "note: the view was not found by its black; looked at where the board stood"
  VX=$BOARD_VX VY=$BOARD_VY VW=$BOARD_VW VH=$BOARD_VH
fi
track_shown() { shoot && drawn=$(count_colour "$VX" "$VY" "$VW" "$VH" "$colour") && [ "$drawn" -gt 100 ]; }
within 50 track_shown
[ "$drawn" -gt 100 ] || fail "the recovered board does not show its track ($drawn pixels)"
passed "the recovered board shows its track ($drawn pixels)"

# Saved and listed, the recovered board holds its track, and the import's
# million lines all or none of them.
save_board_as "$WORK/Recovered.p3p" Main
list_tracks "$WORK/Recovered.p3p" Main
[ "$(track_count)" -eq 1 ] || fail "the recovered board holds $(track_count) tracks, not its one"
"$PROJECTGEN" outlines "$WORK/Recovered.p3p" Main >"$WORK/outlines" || fail "the saved board's outlines could not be read"
lines=$(sed -n 's/^outlines //p' "$WORK/outlines")
[ "${lines:-1}" -eq 0 ] || [ "$lines" -eq 1000000 ] ||
  fail "the recovered board holds $lines lines of an import of 1,000,000"
passed "the recovered board holds its track and $lines lines of the import of 1,000,000"
finish_checks
