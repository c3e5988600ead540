#!/bin/sh
# The session's end during an import, on a private X server, the program
# kept to one processor beside eight loops that never sleep (a machine kept
# busy by other work; two for a sanitizer build): a board saved with a
# track, a second track drawn and
# not saved, then
#  - "File", "Open General..." of an earlier-generation board as large as
#    that generation holds (2,000 components, a million tracks), answered
#    "With Generated PL3 Symbols", and kill -TERM three seconds into its
#    import;
#  - "Nets", "Import Net", "Tango..." of a netlist of 100,000 parts into the
#    board, and kill -TERM, then kill -HUP, three to six seconds into it.
# Each time the program ends with 0 within ten seconds (the release program;
# a sanitizer build is allowed the suite's factor), and the next start
# offers the changed board alone, which comes back with both tracks ("File",
# "Save", listed): the half-made imported board is dropped, and the board
# holds the netlist whole or nothing of it.
#   usage: xvfb_session_end_import_check.sh PL3 PROJECTGEN PL2_WRITER TANGO_PLX [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used, with the release build's plug-in, when both
# have been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, ImageMagick or taskset missing).
set -u
USAGE="usage: xvfb_session_end_import_check.sh PL3 PROJECTGEN PL2_WRITER TANGO_PLX [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
WRITER=${3:?$USAGE}
PLUGIN=${4:?$USAGE}
RELEASE=${5:-}
OUT=${6:-.}
SHOT=xvfb_session_end_import_check.png
RELEASE_PLUGIN=$(dirname "${RELEASE:-.}")/../plugins/tango.plx
if [ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && [ -f "$RELEASE_PLUGIN" ]; then
  PL3=$RELEASE
  PLUGIN=$RELEASE_PLUGIN
fi
. "$(dirname "$0")/xvfb_support.sh"
command -v taskset >/dev/null 2>&1 || { echo "skipped: taskset is not installed"; exit 77; }

backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }
CORE=$(last_core)
[ -n "$CORE" ] || fail "the check's processors could not be read"

BIG="$WORK/Big.PCB"
"$WRITER" "$BIG" big || fail "the earlier-generation board could not be written"
NET="$WORK/large.net"
awk 'BEGIN {
  for (i = 1; i <= 100000; i++) printf "[\nR%d\nAXIAL\n10k\n]\n", i
  for (i = 1; i < 100000; i++) printf "(\nN%d\nR%d,2\nR%d,1\n)\n", i, i, i + 1
}' >"$NET" || fail "the netlist could not be written"

start_xvfb
install_plugin "$PLUGIN"

# The program kept to the busy processor, and the loops there: busy_core.
# A sanitizer build, many times slower, shares it with two (a third of it).
LOOPS=8
[ "$PL3" = "$RELEASE" ] || LOOPS=2
busy_core() {
  pin_to_core "$PROGRAM_PID" "$CORE"
  start_busy_loops "$LOOPS" "$CORE"
}

# The session's end SIGNAL (TERM or HUP) DELAY seconds after the import
# began, WHAT it was: the program ends with 0 within ten seconds, leaving
# one backup, of the changed board. ended_during SIGNAL DELAY WHAT
ended_during() {
  sleep "$2"
  program_ended && fail "the program ended during $3"
  end_by_signal "$1" 10 "$2 s into $3"
  stop_busy_loops
  # The wait allows the suite's factor (a sanitizer build on a processor it
  # has a ninth of is that much slower); the release program is held to
  # ten seconds.
  [ "$PL3" != "$RELEASE" ] || [ "$ENDED_MS" -le 10000 ] || fail "SIG$1 $2 s into $3 took $ENDED_MS ms to end the program"
  [ "$(backups | wc -l)" -eq 1 ] || fail "SIG$1 $2 s into $3 left $(backups | wc -l) backups, not the changed board's alone"
  passed "SIG$1 $2 s into $3 ended the program with 0 in $ENDED_MS ms, the changed board in a backup"
}

# The next start: Yes brings the board back, and "File", "Save" writes it
# into the project, both tracks there.
recovered_and_saved() {
  recover_with_yes board
  open_file_menu document
  xdotool key s
  saved_both() { list_tracks "$PROJECT" Main && [ "$(track_count)" -eq 2 ] && [ -z "$(backups)" ]; }
  wait_for 100 "the recovered board did not save both tracks ($(track_count) saved)" saved_both
  passed "the recovered board came back with both tracks"
}

# ---- An earlier-generation board ----------------------------------------------------------------

PROJECT=$WORK/Pl2.p3p
start_program
saved_then_changed "$PROJECT"
open_pl2_board "$BIG" document
xdotool key Return
busy_core
wait_for 300 "the Import PL2 PCB dialog stayed" no_window_named "^Import PL2 PCB$"
ended_during TERM 3 "the import of an earlier-generation board"
recovered_and_saved
exit_program

# ---- A Tango netlist ----------------------------------------------------------------------------

# The netlist imported into the saved and changed board, and the session's
# end SIGNAL DELAY seconds into it; the board comes back with the netlist
# whole or without it: netlist_ended_by SIGNAL DELAY.
netlist_ended_by() {
  PROJECT=$WORK/Net$1.p3p
  rm -rf "$XDG_CONFIG_HOME/pelmora3/backups"
  start_program
  saved_then_changed "$PROJECT"
  import_net_from_menu "$NET"
  busy_core
  wait_for 300 "the open dialog stayed" no_window_named "^Open$"
  ended_during "$1" "$2" "the import of a netlist of 100,000 parts"
  recovered_and_saved
  "$PROJECTGEN" netlist "$PROJECT" Main >"$WORK/netlist" || fail "the saved netlist could not be read"
  parts=$(grep -c '^component ' "$WORK/netlist")
  [ "$parts" -eq 0 ] || [ "$parts" -eq 100000 ] ||
    fail "SIG$1 left $parts parts of a netlist of 100,000 on the board"
  passed "the board holds $parts parts of the netlist of 100,000"
  exit_program
}
netlist_ended_by TERM 3
netlist_ended_by HUP 6
finish_checks
