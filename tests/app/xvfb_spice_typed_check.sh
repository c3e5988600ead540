#!/bin/sh
# Commands typed while another waits for a SPICE simulator that never
# answers, on a private X server, checked by the pixels of the console: the
# "Spice Console" floated from the toolbars' "Windows" menu takes "echo
# ready", which the simulator's host answers; the host is stopped (SIGSTOP,
# so that it never answers) and "echo one" typed, and while that waits
# (the "Please wait" box up) a second command, "echo" and a long word, is
# typed and Enter pressed. Once the first has waited out its thirty seconds
# the console says the simulator stopped, and the second command is not
# lost: it is echoed under its prompt and answered (its word, by a new
# host), each a row of text as long as the word.
#   usage: xvfb_spice_typed_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_spice_typed_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_spice_typed_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
command -v pgrep >/dev/null 2>&1 || { echo "skipped: pgrep is not installed"; exit 77; }

WAIT_BOX="^Please wait$"
WORD=wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
simulator_host() { pgrep -P "$PROGRAM_PID" -x pl3_spice_host | head -n 1; }
# The console's rows of text (text_rows), in "$WORK/rows".
console_rows() { shoot && text_rows $((CX + 4)) $((CY + 26)) $((CW - 24)) $((CH - 34)) >"$WORK/rows"; }
# How many rows of the console reach RIGHT pixels or further.
rows_reaching() { awk -v r="$1" '$2 >= r { n++ } END { print n + 0 }' "$WORK/rows"; }
# The console shows N rows reaching RIGHT: shows_rows N RIGHT.
shows_rows() { console_rows && [ "$(rows_reaching "$2")" -ge "$1" ]; }

start_xvfb
start_program
show_spice_console
# Tall enough for every line of the check (two start-ups of the simulator
# among them) with none scrolled away.
xdotool windowsize "$CONSOLE" 700 700
xdotool windowmove "$CONSOLE" 40 40
eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/C&/p')"
CX=$CX CY=$CY CW=$CWIDTH CH=$CHEIGHT
xdotool mousemove $((CX + 60)) $((CY + 60)) click 1
sleep 0.2
# The word answered by a host that answers: a row for the echo, one for the
# answer, each reaching as far as the word does ("Spice 2>echo " before the
# echo's word; the answer, the word alone, the shorter).
# The word's width: a row reaching that far holds it (or a longer line).
REACH=250
shoot
console_rows
before=$(rows_reaching "$REACH")
xdotool type --delay 15 "echo $WORD"
xdotool key Return
wait_for 150 "the simulator's host did not answer \"echo $WORD\"" shows_rows $((before + 2)) "$REACH"
# Where the echo's row ("Spice 1>echo" and the word) and the answer's (the
# word alone) end: a command echoed and answered again ends its rows there.
set -- $(awk -v r="$REACH" '$2 >= r { print $2 }' "$WORK/rows" | tail -n 2) 0 0
ECHO_END=$1 ANSWER_END=$2
[ "$ECHO_END" -gt "$ANSWER_END" ] || fail "no echo and answer rows of \"echo $WORD\" ($(cat "$WORK/rows"))"
passed "an answered command shows its echo (ending $ECHO_END pixels in) and its answer ($ANSWER_END)"
# The long rows now: the simulator's start-up lines may have come meanwhile.
before=$(rows_reaching "$REACH")
# How many rows of the console end at END, give or take two pixels.
rows_ending() { awk -v e="$1" '$2 >= e - 2 && $2 <= e + 2 { n++ } END { print n + 0 }' "$WORK/rows"; }
echoed_and_answered_twice() { console_rows && [ "$(rows_ending "$ECHO_END")" -ge 2 ] && [ "$(rows_ending "$ANSWER_END")" -ge 2 ]; }

# The host stopped: "echo one" waits; the same command typed meanwhile.
HOST=$(simulator_host)
[ -n "$HOST" ] || fail "no simulator host runs"
kill -STOP "$HOST"
xdotool type --delay 15 "echo one"
xdotool key Return
waited_from=$(date +%s)
wait_for 100 "no \"Please wait\" box while \"echo one\" waits" window_named "$WAIT_BOX"
xdotool type --delay 15 "echo $WORD"
xdotool key Return
# The first waits out its thirty seconds (what is typed meanwhile does not
# end its wait), and the console says that the simulator stopped (a long
# row too).
# (The box stands over the console while it waits: its text is looked past.)
stop_said() { no_window_named "$WAIT_BOX" && shows_rows "$1" "$REACH"; }
wait_for 600 "the console never said that the simulator stopped" stop_said $((before + 1))
waited=$(($(date +%s) - waited_from))
if [ "$waited" -ge 25 ]; then
  passed "the first command waited out its limit ($waited s) while the second was typed"
else
  failed "the first command's wait ended after $waited s: the typing ended it"
fi
# Then the second is echoed ("Spice 3>echo" and the word, as wide as the
# first's echo) and answered by a new host (the word). Each look reads every
# row of the console, slow on a busy machine: the limit is of time alone.
if within 300 echoed_and_answered_twice; then
  passed "the command typed while another waited was echoed and answered whole"
else
  failed "the command typed while another waited is lost or cut: $(rows_ending "$ECHO_END") rows as wide as \
an echo, $(rows_ending "$ANSWER_END") as the answer, not 2 of each (rows, top and end: $(tr '\n' ' ' <"$WORK/rows"))"
fi
kill -CONT "$HOST" 2>/dev/null
finish_checks
