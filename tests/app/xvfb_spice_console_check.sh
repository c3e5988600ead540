#!/bin/sh
# The "Spice Console" on a private X server: over a new schematic the pane is
# brought back from the toolbars' "Windows" menu, floats, and takes typed
# commands; an RC step (1 V through 1 kOhm into 1 uF) is sourced (from a
# path of 64 characters, after a deck that includes itself), run and
# measured there, and the console's pixels show its text, with no line
# ending in a box glyph (the carriage return of the simulator's progress
# line is not drawn). "plot v(2)" then
# opens a plot window whose trace passes through (1 ms, 0.632 V), found by
# the pixels of the trace's colour, and whose tab reads "New SpicePlot" (as
# wide as the schematic's "New Schematic"). A femtosecond step over a second then
# runs in the simulator's thread while the program answers: its File menu
# opens, and Escape in the console halts the run (the program's processor
# time stops growing). A deck that includes itself through a variable then
# crashes the simulator's host: the program runs on, the console says that
# the simulator stopped, and the next command runs on a new host. A .control
# loop that never ends runs too, the console takes typing meanwhile, and the
# program ends within five seconds of SIGTERM, its simulator host with it.
#   usage: xvfb_spice_console_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_spice_console_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_spice_console_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The RC step is sourced from a path of 64 characters, which the simulator's
# lexer once read past, after a deck that includes itself, which once ended
# the program inside the simulator: the console refuses that one and goes on.
LONG="$WORK/$(printf '%0*d' $((64 - ${#WORK} - 5)) 0).cir"
printf 'rc step\nV1 1 0 PULSE(0 1 0 1n 1n 10 20)\nR1 1 2 1k\nC1 2 0 1u\n.end\n' >"$LONG"
printf 'self\n.include %s\n.end\n' "$WORK/self.cir" >"$WORK/self.cir"
printf 'endless tran\nV1 1 0 PULSE(0 1 0 1f 1f 1n 2n)\nR1 1 2 1k\nC1 2 0 1p\n.tran 1f 1\n.end\n' >"$WORK/tran.cir"
printf 'endless loop\nV1 1 0 DC 1\nR1 1 0 1k\n.control\nlet i = 0\nwhile 1\n  let i = i + 1\nend\n.endc\n.end\n' \
  >"$WORK/loop.cir"


# Clicks into the console and types a command and Enter.
console_command() {
  xdotool mousemove $((CX + 60)) $((CY + 60)) click 1
  sleep 0.2
  xdotool type --delay 15 "$1"
  xdotool key Return
  sleep "${2:-0.5}"
}

# Text drawn in the console: pixels neither the window colour nor its frame.
console_ink() { count_other "$CX" $((CY + 24)) "$CW" $((CH - 30)) FFFFFF F0F0F0 A0A0A0 99B4D1; }

# The console lines of the last screenshot that end in a missing-glyph box
# (a hollow rectangle, as a font draws a character it has no glyph for):
# in each band of text rows, the last glyph (the run of inked columns at the
# right end) whose outline is all ink and whose inside is all paper. Prints
# their count, and "box at X,Y" for each on the standard error.
boxed_line_ends() {
  convert "$WORK/shot.png" -crop "$((CW - 30))x$((CH - 34))+$((CX + 5))+$((CY + 24))" +repage -colorspace Gray \
    txt:- 2>/dev/null | awk -F'[ ,:()]+' -v left=$((CX + 5)) -v top=$((CY + 24)) '
    NR > 1 {
      if ($3 + 0 < 200) { ink[$1, $2] = 1; row[$2] = 1 }
      if ($1 > w) w = $1
      if ($2 > h) h = $2
    }
    function box(l, r, t, b,   x, y) {
      if (r - l < 2 || b - t < 5) return 0
      for (x = l; x <= r; x++) if (!ink[x, t] || !ink[x, b]) return 0
      for (y = t; y <= b; y++) if (!ink[l, y] || !ink[r, y]) return 0
      for (x = l + 1; x < r; x++) for (y = t + 1; y < b; y++) if (ink[x, y]) return 0
      return 1
    }
    END {
      n = 0
      for (y = 0; y <= h + 1; y++) {
        if (row[y] && start == "") start = y
        if (row[y] || start == "") continue
        # A band of text rows from start to y - 1: its last glyph.
        r = -1
        for (x = w; x >= 0 && r < 0; x--) for (yy = start; yy < y; yy++) if (ink[x, yy]) { r = x; break }
        l = r
        for (x = r - 1; x >= 0; x--) {
          inked = 0
          for (yy = start; yy < y; yy++) if (ink[x, yy]) { inked = 1; break }
          if (!inked) break
          l = x
        }
        t = -1
        for (yy = start; yy < y; yy++) for (x = l; x <= r; x++) if (ink[x, yy]) { if (t < 0) t = yy; b = yy }
        if (box(l, r, t, b)) { n++; printf "box at %d,%d\n", left + l, top + t > "/dev/stderr" }
        start = ""
      }
      print n
    }'
}

start_xvfb
start_program
show_spice_console
# Out of the document area's way, below the frame's panes.
xdotool windowsize "$CONSOLE" 560 170
xdotool windowmove "$CONSOLE" 40 590
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/C&/p')"
CX=$CX CY=$CY CW=$CWIDTH CH=$CHEIGHT
echo "console ${CW}x${CH} at $CX,$CY"
new_schematic
shoot
before=$(console_ink)
[ ${#LONG} -eq 64 ] || failed "the deck's path is ${#LONG} characters, not 64"
console_command "source $WORK/self.cir"
kill -0 "$PROGRAM_PID" 2>/dev/null && passed "a deck that includes itself leaves the program running" ||
  fail "the program ended on a deck that includes itself"
console_command "source $LONG"
console_command "tran 10u 5m" 1.5
console_command "meas tran vtau find v(2) at=1m" 1
shoot
after=$(console_ink)
echo "console ink: $before before the commands, $after after"
[ "${after:-0}" -gt $((${before:-0} + 400)) ] || failed "the console shows no new text ($before then $after pixels)"
[ "${after:-0}" -gt $((${before:-0} + 400)) ] && passed "the console shows the commands and the measurement"
# The simulator ends its progress line ("Reference value : ...") with a
# lone carriage return: no console line shows it as a glyph.
boxes=$(boxed_line_ends)
[ "${boxes:-1}" -eq 0 ] && passed "no console line ends in a box glyph" ||
  failed "${boxes:-?} console lines end in a box glyph (a carriage return drawn)"
cp "$WORK/shot.png" "$WORK/console.png"

TAB_SCHEMATIC=$(tab_bar_width)
console_command "plot v(2)" 1.5
shoot
# The plot's tab, beside the schematic's ("New Schematic"), reads "New
# SpicePlot", as long a caption: the tab bar grows by most of its width (a
# caption of "New" and one stray glyph would add less than half).
TAB_BOTH=$(tab_bar_width)
echo "tab bar: $TAB_SCHEMATIC pixels wide with the schematic's tab, $TAB_BOTH with the plot's beside it"
if [ $((4 * (${TAB_BOTH:-0} - ${TAB_SCHEMATIC:-0}))) -gt $((3 * ${TAB_SCHEMATIC:-0})) ]; then
  passed "the plot's tab takes its caption's width ($TAB_SCHEMATIC -> $TAB_BOTH pixels)"
else
  failed "the plot's tab is too narrow for \"New SpicePlot\" ($TAB_SCHEMATIC -> $TAB_BOTH pixels)"
fi
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
# The trace's pixels inside the frame above the console. Its lowest pixel is
# (0 s, 0 V), its first and last columns 0 s and 5 ms, and its top in the
# last column 0.993 V (the name above the plot shares the colour, so the top
# is read there).
AREA="${WIDTH}x$((CY - Y - 2))+$X+$Y"
# The bounding box of the trace colour in a part of the screenshot, as
# "width height x y" within the part.
blue_box() {
  convert "$WORK/shot.png" -crop "$1" +repage -fill black +opaque "#0000FF" -fill white -opaque "#0000FF" \
    -format "%@" info: 2>/dev/null | tr 'x+' '  '
}
set -- $(blue_box "$AREA")
BW=${1:-0} BH=${2:-0} BX=$((X + ${3:-0})) BY=$((Y + ${4:-0}))
BOTTOM=$((BY + BH - 1)) RIGHT=$((BX + BW - 1))
set -- $(blue_box "3x${BH}+$((RIGHT - 2))+${BY}")
TOP=$((BY + ${4:-0}))
echo "trace from $BX,$BOTTOM to $RIGHT,$TOP"
if [ "$BW" -lt 100 ] || [ $((BOTTOM - TOP)) -lt 100 ]; then
  failed "no plot trace on the screen (${BW}x$((BOTTOM - TOP)))"
else
  # 1 ms is a fifth of the run; 0.632 V is 0.632 / 0.993 of the trace's height.
  PX=$((BX + (RIGHT - BX) / 5))
  PY=$(awk -v b="$BOTTOM" -v t="$TOP" 'BEGIN { printf "%d", b - (b - t) * (1 - exp(-1)) / (1 - exp(-5)) + 0.5 }')
  near=$(count_colour $((PX - 3)) $((PY - 3)) 7 7 0000FF)
  echo "trace pixels within 3 of (1 ms, 0.632 V) at $PX,$PY: $near"
  [ "${near:-0}" -gt 0 ] && passed "the plot's trace passes through (1 ms, 0.632 V)" ||
    failed "no trace near (1 ms, 0.632 V) at $PX,$PY"
  # A straight line over the same span would stand at a fifth of its height there.
  LY=$((BOTTOM - (BOTTOM - TOP) / 5))
  line=$(count_colour $((PX - 3)) $((LY - 3)) 7 7 0000FF)
  [ "${line:-0}" -eq 0 ] && passed "the trace bends as the RC charge does" || failed "trace pixels on the straight line at $PX,$LY"
fi

# The processor time in clock ticks (user and system, of all threads) of the
# program and its children, the simulator's host among them, over the next
# second.
ticks_now() {
  for p in "$PROGRAM_PID" $(pgrep -P "$PROGRAM_PID"); do cat "/proc/$p/stat" 2>/dev/null; done |
    awk '{ sub(/^.*\) /, ""); t += $12 + $13 } END { print t + 0 }'
}
ticks_in_a_second() {
  t0=$(ticks_now)
  sleep 1
  echo $(($(ticks_now) - t0))
}
# The program has used TICKS of processor time since t0: an idle program
# uses next to none, the analysis takes what the machine gives it (a busy
# machine gives less each second, so the check waits for an amount, not a
# rate).
used_since_t0() {
  busy=$(($(ticks_now) - t0))
  [ "$busy" -ge "$1" ]
}
console_command "source $WORK/tran.cir" 0.3
t0=$(ticks_now)
console_command "run" 1
if within 100 used_since_t0 100; then
  passed "the analysis runs ($busy processor ticks)"
else
  failed "the analysis does not run ($busy processor ticks)"
fi
# The plot window is maximised: the File menu stands after its system menu.
xdotool mousemove $((X + 33)) $((Y + 9)) click 1
if within 50 menu_shown $((X + 33)); then
  passed "the File menu opens while the simulation runs"
else
  failed "the File menu did not open while the simulation runs"
fi
xdotool key Escape
sleep 0.3
xdotool mousemove $((CX + 60)) $((CY + 60)) click 1
sleep 0.2
xdotool key Escape
sleep 0.5
idle=$(ticks_in_a_second)
echo "processor ticks in a second after Escape in the console: $idle"
[ "${idle:-100}" -le 10 ] && passed "Escape in the console halts the simulation" ||
  failed "the simulation went on after Escape ($idle ticks in a second)"

# A deck that includes itself through a variable, which only the simulator
# reads, crashes the simulator's host: the program goes on, the console says
# that the simulator stopped, and the next command runs on a new one.
simulator_host() { pgrep -P "$PROGRAM_PID" -x pl3_spice_host | head -n 1; }
host_other_than() { h=$(simulator_host); [ -n "$h" ] && [ "$h" != "$1" ]; }
host_gone() { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
HOST=$(simulator_host)
[ -n "$HOST" ] && passed "the simulator runs in a host process of its own ($HOST)" ||
  failed "no simulator host beside the program"
# The console's text area of the last screenshot, kept under a name; the
# number of its pixels that differ from the one kept before.
keep_console() {
  convert "$WORK/shot.png" -crop "$((CW - 10))x$((CH - 30))+$((CX + 5))+$((CY + 24))" +repage "$WORK/$1.png"
}
console_changed_since() {
  keep_console now
  compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>&1 | cut -d' ' -f1
}
console_shows_more_than() {
  shoot
  [ "$(console_changed_since "$1")" -gt "$2" ] 2>/dev/null
}
console_command "set f = $WORK/self.cir" 0.3
shoot
keep_console before_crash
console_command 'source $f' 0.3
if [ -n "$HOST" ] && within 300 host_gone "$HOST"; then
  passed "the deck that includes itself through a variable ended the simulator's host"
else
  failed "the simulator's host did not end on a deck that includes itself through a variable"
fi
kill -0 "$PROGRAM_PID" 2>/dev/null && passed "the program runs on after the simulator crashed" ||
  fail "the program ended when the simulator crashed"
if within 50 console_shows_more_than before_crash 300; then
  passed "the console says that the simulator stopped"
else
  failed "the console shows nothing of the simulator's end"
fi
cp "$WORK/shot.png" "$OUT/xvfb_spice_console_stopped.png" 2>/dev/null
keep_console after_crash
console_command "echo after the crash" 0.3
if within 100 host_other_than "$HOST"; then
  passed "the next command started a new simulator host"
else
  failed "no new simulator host after the crash"
fi
if within 50 console_shows_more_than after_crash 150; then
  passed "the command after the crash runs and shows its echo"
else
  failed "the command after the crash shows nothing"
fi

console_command "source $WORK/loop.cir" 1
shoot
before=$(console_ink)
xdotool type --delay 15 "echo typed while the loop runs"
sleep 0.5
shoot
typed=$(console_ink)
echo "console ink: $before before typing, $typed after"
[ "${typed:-0}" -gt $((${before:-0} + 200)) ] && passed "the console takes typing while a .control loop runs" ||
  failed "the typing does not show while a .control loop runs ($before then $typed pixels)"
LOOP_HOST=$(simulator_host)
end_by_sigterm "while a .control loop runs"
passed "the program ended within five seconds of SIGTERM while a .control loop ran"
if [ -n "$LOOP_HOST" ] && within 50 host_gone "$LOOP_HOST"; then
  passed "the simulator's host ended with the program"
else
  failed "the simulator's host ($LOOP_HOST) outlived the program"
fi
finish_checks
