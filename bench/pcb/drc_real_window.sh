#!/bin/sh
# The design rule check on the real window, timed: the program (SDL backend)
# on a private X server opens a generated board of ITEMS items (the
# realistic board of board_scale_bench: pl3_projectgen board with 80% tracks,
# 10% vias, 10% pads, a net per 100 items, two planes, four layers; with
# "conflicts" as the fourth argument its copper scattered over pads of
# different nets), runs "Perform Full DRC" twice, Close pressed after each,
# and prints the processor time the program took for each run (from the
# start of the command to the dialog waiting for Close, a second of
# stillness told apart by the time's standing still). Like the benchmarks, a
# measurement, not a test.
#   usage: drc_real_window.sh PL3 PROJECTGEN [ITEMS] [conflicts]
# With PL3_PERF set, `perf record -g` records the program during the first
# run into that file.
set -u
PL3=${1:?usage: drc_real_window.sh PL3 PROJECTGEN [ITEMS] [conflicts]}
PROJECTGEN=${2:?usage: drc_real_window.sh PL3 PROJECTGEN [ITEMS] [conflicts]}
ITEMS=${3:-100000}
CONFLICTS=${4:-}
OUT=${TMPDIR:-/tmp}
SHOT=drc_real_window.png
. "$(dirname "$0")/../../tests/app/xvfb_support.sh"

PROJECT="$WORK/Big.p3p"
set -- --tracks $((ITEMS * 8 / 10)) --vias $((ITEMS / 10)) --pads $((ITEMS / 10)) --planes 2 --layers 4 \
  --nets $((ITEMS / 100)) --seed 97
[ "$CONFLICTS" = conflicts ] && set -- "$@" --conflicts
"$PROJECTGEN" board "$PROJECT" Main "$@" >/dev/null || fail "the board could not be written"

# The program's processor time so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$PROGRAM_PID/stat"; }
# The dialog waits for Close: the program idle (its time still for a second).
settled() {
  t0=$(ticks)
  sleep 1
  [ "$(ticks)" = "$t0" ]
}
HZ=$(getconf CLK_TCK)

start_xvfb
start_program
open_explorer "$PROJECT"
choose_first_explorer_item
wait_for 100 "the explorer stayed" explorer_gone
wait_for 600 "the board did not settle after opening" settled

for run in 1 2; do
  before=$(ticks)
  DRC_AT=$((X + 366))
  xdotool mousemove "$DRC_AT" $((Y + 9)) click 1
  wait_for 150 "the DRC menu did not open" menu_shown "$DRC_AT"
  PERF_PID=
  if [ "$run" = 1 ] && [ -n "${PL3_PERF:-}" ]; then
    perf record -g -o "$PL3_PERF" -p "$PROGRAM_PID" >/dev/null 2>&1 &
    PERF_PID=$!
  fi
  xdotool key f
  wait_for 600 "no progress dialog" window_named "^Design rule check progress$"
  poll_for 6000 settled || fail "run $run did not end"
  after=$(ticks)
  [ -n "$PERF_PID" ] && kill -INT "$PERF_PID" && wait "$PERF_PID"
  echo "run $run: $(echo "$after $before $HZ" | awk '{ printf "%.2f", ($1 - $2) / $3 }') s of processor time"
  D=$(xdotool search --name "^Design rule check progress$" | head -n 1)
  focus_window "$D"
  xdotool key Return
  wait_for 300 "the dialog stayed after Close" window_gone "^Design rule check progress$"
  focus_frame
  sleep 1
done
shoot
