#!/bin/sh
# The wait for a stopped SPICE simulator, on a private X server, checked by
# the pixels of screenshots: the "Spice Console" floated from the toolbars'
# "Windows" menu takes "echo ready", which the simulator's host (a child of
# the program, "pl3_spice_host") answers; the host is stopped (SIGSTOP) and
# "echo two" typed. After a second a box "Please wait" stands, painted, and
# names the command as it was typed; the host let go on (SIGCONT), it
# answers and the box goes. The same again with "bg_echo two" typed (the
# form the simulator's own thread takes): that box's text is wider by "bg_"
# than the first's, the same before it ("Waiting for the SPICE simulator: ")
# and after it ("echo two"). A box that named what the program hands the
# simulator would read "bg_echo two" both times. Escape then ends a third
# wait at once, the stopped host with it. A fourth wait's host killed (the
# host gone missing while a command waits) ends that wait at once, the
# console says so, and the next command is answered by a new host.
#   usage: xvfb_spice_wait_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_spice_wait_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_spice_wait_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
command -v pgrep >/dev/null 2>&1 || { echo "skipped: pgrep is not installed"; exit 77; }

WAIT_BOX="^Please wait$"
simulator_host() { pgrep -P "$PROGRAM_PID" -x pl3_spice_host | head -n 1; }
# Text drawn in the console: pixels neither the window colour nor its frame.
console_ink() { count_other "$CX" $((CY + 24)) "$CW" $((CH - 30)) FFFFFF F0F0F0 A0A0A0 99B4D1; }
# The console shows more than INK, and what it shows has stood still over a
# second, its host waiting for the next command: answered_after INK.
answered_after() {
  shoot
  now=$(console_ink)
  [ "${now:-0}" -gt "$1" ] || return 1
  # Paces two looks at the console a second apart: a host still loading its
  # library may hold its answer back that long.
  sleep 1
  shoot
  [ "$(console_ink)" = "$now" ] && [ "$(ps -o stat= -p "$(simulator_host)" 2>/dev/null | cut -c1)" = S ]
}
# Clicks into the console and types a command and Enter.
console_command() {
  xdotool mousemove $((CX + 60)) $((CY + 60)) click 1
  # A moment for the click's focus before the keys, as a person's hand takes.
  sleep 0.2
  xdotool type --delay 15 "$1"
  xdotool key Return
}
# The wait's box at its place, its face and its text drawn (D and D_*).
wait_box_painted() { box_face_painted "$(xdotool search --name "$WAIT_BOX" 2>/dev/null | head -n 1)" 100; }
# The box's text row (above its Cancel button), black and white, kept as
# FILE: text_row FILE.
text_row() {
  convert "$WORK/shot.png" -crop "$((D_WIDTH - 8))x24+$((D_X + 4))+$((D_Y + 4))" +repage -colorspace Gray \
    -threshold 50% "$1"
}
# The last column of ink in a kept text row, from its left.
ink_end() { convert "$1" -negate -trim -format "%[fx:page.x + w]" info: 2>/dev/null; }
# The host stopped, COMMAND typed: the box stands, painted; its text row is
# kept as FILE. Sets HOST to the host stopped. waited_box COMMAND FILE
waited_box() {
  HOST=$(simulator_host)
  [ -n "$HOST" ] || fail "no simulator host runs before \"$1\""
  kill -STOP "$HOST"
  console_command "$1"
  wait_for 100 "no \"Please wait\" box while \"$1\" waits" window_named "$WAIT_BOX"
  within 100 wait_box_painted || fail "the \"Please wait\" box of \"$1\" is not painted"
  [ -n "${2:-}" ] && text_row "$2"
  cp "$WORK/shot.png" "$OUT/xvfb_spice_wait_box.png" 2>/dev/null
  echo "the box of \"$1\": ${D_WIDTH}x$D_HEIGHT at $D_X,$D_Y, its text ends $(ink_end "${2:-/dev/null}") pixels in"
}
# The stopped host let go on: it answers, and the box goes.
let_host_go_on() {
  kill -CONT "$HOST"
  wait_for 100 "the box stayed once the host answered \"$1\"" window_gone "$WAIT_BOX"
}

start_xvfb
start_program
show_spice_console
xdotool windowsize "$CONSOLE" 560 170
xdotool windowmove "$CONSOLE" 40 590
eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/C&/p')"
CX=$CX CY=$CY CW=$CWIDTH CH=$CHEIGHT
shoot
ink=$(console_ink)
console_command "echo ready"
wait_for 150 "the simulator's host did not answer \"echo ready\"" answered_after "$ink"

waited_box "echo two" "$WORK/typed.png"
let_host_go_on "echo two"
passed "a command waiting for the stopped host shows \"Please wait\", which goes once the host answers"
waited_box "bg_echo two" "$WORK/bg.png"
let_host_go_on "bg_echo two"

typed_end=$(ink_end "$WORK/typed.png") bg_end=$(ink_end "$WORK/bg.png")
[ "${typed_end:-0}" -gt 100 ] && [ "${bg_end:-0}" -gt 100 ] || fail "no text in the boxes ($typed_end, $bg_end)"
wider=$((${bg_end:-0} - ${typed_end:-0}))
# The text before the command, and the command's end, alike in both.
width=$(convert "$WORK/typed.png" -format %w info:)
head_differs=$(compare -metric AE "$WORK/typed.png[$((typed_end - 60))x24+0+0]" "$WORK/bg.png[$((typed_end - 60))x24+0+0]" \
  null: 2>&1 | cut -d' ' -f1)
tail_differs=$(compare -metric AE "$WORK/typed.png[40x24+$((typed_end - 40))+0]" "$WORK/bg.png[40x24+$((bg_end - 40))+0]" \
  null: 2>&1 | cut -d' ' -f1)
echo "text rows $width wide: \"echo two\" ends at $typed_end, \"bg_echo two\" at $bg_end; \
$head_differs pixels differ before the command, $tail_differs at its end"
if [ "$wider" -gt 8 ] && [ "${head_differs:-1}" = 0 ] && [ "${tail_differs:-1}" = 0 ]; then
  passed "each box names the command as it was typed (\"bg_\" makes the second $wider pixels wider)"
else
  failed "the boxes do not name the commands as typed: \"echo two\" ends at $typed_end, \"bg_echo two\" at $bg_end"
fi
# Escape ends a wait at once, and the stopped host with it.
waited_box "echo three"
focus_window "$D"
xdotool key Escape
wait_for 50 "the wait went on after Escape" window_gone "$WAIT_BOX"
stopped=$HOST
stopped_gone() { ! kill -0 "$stopped" 2>/dev/null; }
wait_for 50 "the stopped host was left after Escape" stopped_gone
passed "Escape ended the wait and the stopped host"

# The host gone while a command waits for it: killed while stopped, its end
# ends the wait at once (long before the 30 seconds a host that does not
# answer is given), the box goes and the console says the simulator stopped;
# the next command starts a new host, which answers it. (Escape ended the
# last host: a command starts the one whose wait is then held.)
shoot
ink=$(console_ink)
console_command "echo again"
wait_for 150 "no new host answered \"echo again\" after Escape" answered_after "$ink"
shoot
ink=$(console_ink)
waited_box "echo four"
lost=$HOST
killed_at=$(date +%s)
kill -KILL "$lost"
if poll_for 100 window_gone "$WAIT_BOX"; then
  gone_after=$(($(date +%s) - killed_at))
  if [ "$gone_after" -lt 20 ]; then
    passed "the wait ended ${gone_after} s after its host was killed"
  else
    failed "the wait went on ${gone_after} s after its host was killed"
  fi
else
  failed "the \"Please wait\" box stayed after its host was killed"
fi
lost_gone() { ! kill -0 "$lost" 2>/dev/null; }
wait_for 50 "the killed host was left" lost_gone
said_more() { shoot && [ "$(console_ink)" -gt $((ink + 100)) ]; }
if within 100 said_more; then
  passed "the console says what became of the killed host ($(console_ink) pixels of ink, $ink before)"
else
  failed "the console says nothing of the killed host ($(console_ink) pixels of ink, $ink before)"
fi
# The console is full by now and scrolls: its picture changes and comes to
# rest, where its ink may as well shrink.
mark_screen
console_command "echo five"
new_host() { [ -n "$(simulator_host)" ] && [ "$(simulator_host)" != "$lost" ]; }
answered_anew() {
  settled_in "$CX" $((CY + 24)) "$CW" $((CH - 30)) &&
    [ "$(ps -o stat= -p "$(simulator_host)" 2>/dev/null | cut -c1)" = S ]
}
if within 150 new_host && within 150 answered_anew; then
  passed "the next command started a new host ($(simulator_host)), which answered it"
else
  failed "no new host answered the command after the killed one"
fi
program_ended && fail "the program ended"
finish_checks
