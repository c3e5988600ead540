#!/bin/sh
# Scripts that hold the program, run from the "Bill Of Materials" submenu of a
# new board with an unsaved track, on a private X server. Three scripts sit
# in the "Scripts\bom" folder of an install folder of the check's own: "a
# wait" runs a shell command that sleeps, "b search" searches a pattern that
# backtracks for minutes inside one call of the string library, "c held"
# leaves a job sleeping in the background and then makes the same search, and
# "d handler" raises an error inside xpcall whose handler loops for ever;
# "e calls" and "f reps" loop over long library calls (table.concat of
# millions, string.rep of 16 MB) with few instructions between them.
#   The first shows the "Script running" box (its face and text by their
#   pixels) while the command runs; Escape closes the box, ends the command
#   (no process of it is left) and writes the stop line in the board's log
#   pane (the "Diagram Console").
#   The second shows the box as well while it searches; Escape ends the
#   search and writes the stop line too.
#   The fourth shows the box while its error handler loops; Escape ends it
#   with its stop line all the same, and the program goes on.
#   The fifth and sixth show the box too, and Escape ends each within a
#   few seconds (the next return from a call), with its stop line.
#   While the third holds the program, kill -TERM ends it within five
#   seconds with status 0, no process it started is left, and the next
#   start asks "Recover the unsaved changes of ...?"; Enter (Yes) brings the
#   board back with its track.
#   usage: xvfb_script_held_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_script_held_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_script_held_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The sleeps of this check, told apart from any other by their length.
WAIT_SLEEP="sleep 9$$"
JOB_SLEEP="sleep 8$$"
MARKER="$WORK/searching"
SEARCH="return string.rep('a', 20000):find('.-.-.-.-.-b')"
mkdir -p "$WORK/install/Scripts/bom"
printf "os.execute('%s')\n" "$WAIT_SLEEP" >"$WORK/install/Scripts/bom/a wait.lua"
printf "assert(io.open('%s', 'w')):close()\n%s\n" "$WORK/search-started" "$SEARCH" \
  >"$WORK/install/Scripts/bom/b search.lua"
printf "os.execute('%s &')\nassert(io.open('%s', 'w')):close()\n%s\n" "$JOB_SLEEP" "$MARKER" "$SEARCH" \
  >"$WORK/install/Scripts/bom/c held.lua"
printf "assert(io.open('%s', 'w')):close()\n%s\n" "$WORK/handler-started" \
  'print(xpcall(function() error("x") end, function(e) while true do end end))' \
  >"$WORK/install/Scripts/bom/d handler.lua"
# Loops of long library calls: the issue's (a table of millions joined, 400
# times over) and one of a few instructions between calls of a second or so.
printf "assert(io.open('%s', 'w')):close()\n%s\n" "$WORK/calls-started" \
  'for i = 1, 400 do local t = {} for j = 1, 3000000 do t[j] = "x" end table.concat(t) end' \
  >"$WORK/install/Scripts/bom/e calls.lua"
printf "assert(io.open('%s', 'w')):close()\n%s\n" "$WORK/reps-started" \
  'for i = 1, 400 do local s = string.rep("x", 2^24) end' >"$WORK/install/Scripts/bom/f reps.lua"

sleeping() { pgrep -f "^$1\$" >/dev/null 2>&1; }
no_sleep() { ! sleeping "$1"; }
backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }

# File, Export, Bill Of Materials, and the script N places below "From PCB...".
run_bom_script() {
  focus_frame
  open_file_menu document
  xdotool key e
  sleep 0.5
  xdotool key b
  sleep 0.5
  for _ in $(seq "$1"); do
    xdotool key Down
    sleep 0.3
  done
  xdotool key Return
}

start_xvfb
use_install_folder "$WORK/install"
start_program
new_board_with_track 2 6
echo "passed: a new board with an unsaved track"

# The board's log pane, as in xvfb_script_console_check.sh: the "Diagram
# Console", the second tab of the consoles below the documents.
LOG_X=$((X + 210))
LOG_Y=$((Y + 450))
LOG_W=290
LOG_H=55
xdotool mousemove $((X + 340)) $((Y + 537)) click 1
sleep 0.5
shoot
FACE=$(pixel_colour $((LOG_X + LOG_W - 5)) $((LOG_Y + LOG_H - 5)))
BEFORE=$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")

# "a wait": the box while the command sleeps.
run_bom_script 1
find_dialog "^Script running$"
sleeping "$WAIT_SLEEP" || fail "the script's command is not running"
shoot
check_dialog_drawn 30
cp "$WORK/shot.png" "$WORK/box.png"
focus_window "$D"
xdotool key Escape
wait_for 100 "the box stayed after Escape" window_gone "^Script running$"
wait_for 100 "the script's command runs on after Escape" no_sleep "$WAIT_SLEEP"
passed "Escape in the box ended the script's command"
stop_line() {
  shoot
  [ "$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")" -gt $((BEFORE + 100)) ]
}
if within 100 stop_line; then
  passed "the stop is written in the board's log pane"
else
  failed "no line in the board's log pane after the stop"
fi

# "b search": the box while the search backtracks inside one call, and
# Escape ending it with its line. The pane holds one stop line already: the
# second is counted from there.
BEFORE=$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")
run_bom_script 2
wait_for 300 "the search script did not start" test -e "$WORK/search-started"
find_dialog "^Script running$"
shoot
check_dialog_drawn 30
focus_window "$D"
xdotool key Escape
wait_for 100 "the box stayed after Escape in the pattern search" window_gone "^Script running$"
passed "Escape in the box ended the pattern search"
if within 100 stop_line; then
  passed "the search's stop is written in the board's log pane"
else
  failed "no line in the board's log pane after the search's stop"
fi

# "d handler": the box while xpcall's handler loops, and Escape ending the
# script all the same, with its line.
BEFORE=$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")
run_bom_script 4
wait_for 300 "the handler script did not start" test -e "$WORK/handler-started"
find_dialog "^Script running$"
focus_window "$D"
xdotool key Escape
wait_for 100 "the box stayed after Escape in the looping error handler" window_gone "^Script running$"
passed "Escape in the box ended the script whose error handler loops"
if within 100 stop_line; then
  passed "the handler script's stop is written in the board's log pane"
else
  failed "no line in the board's log pane after the handler script's stop"
fi

# "e calls" and "f reps": the box shows over a loop of long library calls,
# and Escape ends the script within a few seconds (a call or two, on a busy
# machine), with its line.
# The log pane is full by now: a new line scrolls the others, so its pixels
# change rather than grow.
log_changed() {
  shoot
  [ "$(changed_between "$WORK/log.png" "$WORK/shot.png" "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H")" -gt 100 ]
}
long_calls() {
  shoot
  cp "$WORK/shot.png" "$WORK/log.png"
  run_bom_script "$1"
  wait_for 300 "the $2 script did not start" test -e "$WORK/$2-started"
  find_dialog "^Script running$"
  focus_window "$D"
  pressed=$(date +%s)
  xdotool key Escape
  wait_for 100 "the box stayed after Escape in the loop of $2" window_gone "^Script running$"
  took=$(($(date +%s) - pressed))
  if [ "$took" -le $((2 * WAIT_SCALE)) ]; then
    passed "Escape in the box ended the loop of $2 in $took seconds"
  else
    failed "Escape in the box ended the loop of $2 only after $took seconds"
  fi
  if within 100 log_changed; then
    passed "the stop of the loop of $2 is written in the board's log pane"
  else
    failed "no line in the board's log pane after the stop of the loop of $2"
  fi
}
long_calls 5 calls
long_calls 6 reps

# "c held": the program held by a search, then the session's end.
run_bom_script 3
wait_for 300 "the search script did not start" test -e "$MARKER"
sleeping "$JOB_SLEEP" || fail "the search script's background job is not running"
shoot
end_by_sigterm "while a script held the program inside one call"
passed "SIGTERM ended the held program with 0 within five seconds"
wait_for 50 "a job the script started outlived the program" no_sleep "$JOB_SLEEP"
passed "nothing the script started outlived the program"
[ -n "$(backups)" ] || fail "no backup of the board"

# The next start asks (a box captioned "Pelmora3", its default button Yes);
# Enter brings the board back.
"$PL3" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 300 "the next start offered no recovery" window_named "^Pelmora3$"
answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || fail "the recovery question stayed after Enter"
wait_for 300 "the program did not start after the question" grep -q "Pelmora 3 (sdl)" "$WORK/program.out"
wait_for 100 "no frame window on the screen" frame_found
wait_for 100 "the splash stayed" no_window_named "^About Pelmora 3$"
wait_for 100 "no board view after the recovery" view_shown
find_view
if [ "$(count_colour "$VX" "$VY" "$VW" "$VH" "$colour")" -gt 100 ]; then
  passed "the recovered board has its track"
else
  failed "the recovered board lacks the track"
fi
finish_checks
