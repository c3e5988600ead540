#!/bin/sh
# An installed program looks for its helper programs beside itself only, on
# a private X server: the program installed as the README's run command
# installs it, its SPICE simulator's host removed and its image decoder made
# unrunnable, while the build's own copies of both stand where the build
# made them. It starts and its frame settles; the "Spice Console" shows a
# line of text, other than what a start with the host beside it shows (the
# host named as missing, not the build's host taken), the real cause alone
# (its length in the console's even-width font), and the first command
# typed into it brings a box captioned "Spice Console" that says so too, and
# a command typed after it gets that line on the console; in a new PCB symbol,
# "Insert", "Vectorised Bitmap..." refuses a sound PNG in a box over the
# dialog, which the build's decoder would have read; and the program goes
# on: once the decoder can be run again, the same image is taken and drawn
# into the symbol, without a new start.
#   usage: xvfb_installed_helpers_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_installed_helpers_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_installed_helpers_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

BUILT=$(dirname "$PL3")
[ -x "$BUILT/pl3-image-decoder" ] && [ -x "$BUILT/pl3_spice_host" ] ||
  fail "the build made no pl3-image-decoder or pl3_spice_host beside $PL3"
convert -size 60x30 xc:white -fill black -draw "rectangle 10,5 49,24" "$WORK/bar.png" || fail "convert made no picture"
install_program "$PL3"
BIN=$(dirname "$PL3")
mv "$BIN/pl3_spice_host" "$WORK/pl3_spice_host"
chmod -x "$BIN/pl3-image-decoder"

# The console's text area in the last screenshot: pixels neither its
# window colour nor its frame; the area is kept as console.png.
console_ink() {
  eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed 's/^/C_/')"
  convert "$WORK/shot.png" -crop "$((C_WIDTH - 10))x$((C_HEIGHT - 30))+$((C_X + 5))+$((C_Y + 24))" +repage \
    "$WORK/console.png"
  count_other "$C_X" $((C_Y + 24)) "$C_WIDTH" $((C_HEIGHT - 30)) FFFFFF F0F0F0 A0A0A0 99B4D1
}
# The console, floated (a start after one that floated it shows it so),
# once what it shows has stood still for a moment (the simulator's start
# says what it has after the frame shows): its ink.
settled_console_ink() {
  window_named "^Spice Console$" || show_spice_console
  CONSOLE=$(xdotool search --name "^Spice Console$" | head -n 1)
  xdotool windowsize "$CONSOLE" 560 170
  xdotool windowmove "$CONSOLE" 40 590
  last=-1
  for try in 1 2 3 4 5 6 7 8 9 10; do
    sleep $((WAIT_SCALE / 2 + 1))
    shoot
    ink=$(console_ink)
    [ "$ink" = "$last" ] && break
    last=$ink
  done
  echo "${ink:-0}"
}

start_xvfb
start_program
missing=$(settled_console_ink)
cp "$WORK/console.png" "$WORK/console_missing.png"
cp "$WORK/shot.png" "$OUT/xvfb_installed_helpers_console.png" 2>/dev/null
echo "console ink with the host missing: $missing"
[ "$missing" -gt 100 ] && passed "the console shows a line when the simulator's host is missing ($missing pixels)" ||
  failed "the console shows nothing of the missing simulator's host ($missing pixels)"

# The first command typed says it where the user looks too: a box captioned
# "Spice Console" (the floating pane bears the same title) stands over the
# console, painted, and closes on Enter.
spice_box() { xdotool search --name "^Spice Console$" 2>/dev/null | grep -v "^$CONSOLE\$" | head -n 1; }
spice_box_shown() { [ -n "$(spice_box)" ]; }
spice_box_gone() { [ -z "$(spice_box)" ]; }
spice_box_painted() { box_face_painted "$(spice_box)" 200; }
CONSOLE=$(xdotool search --name "^Spice Console$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed 's/^/C_/')"
xdotool mousemove $((C_X + 60)) $((C_Y + 60)) click 1
# A moment for the click's focus before the keys, as a person's hand takes.
sleep 0.2
xdotool type --delay 15 "echo two"
xdotool key Return
if poll_for 100 spice_box_shown && within 100 spice_box_painted; then
  check_dialog_drawn 200
  focus_window "$D"
  xdotool key Return
  wait_for 50 "the box naming the missing host stayed after Enter" spice_box_gone
  passed "the first command typed names the missing host in a \"Spice Console\" box ${D_WIDTH}x${D_HEIGHT}"
else
  failed "no \"Spice Console\" box names the missing host at the first command"
fi
# The console's first line names the real cause alone: "SPICE simulator not
# available: cannot run <host>: No such file or directory." In the console's
# font every character is as wide as the next, so the line's ink ends where
# that many characters end, the echo "Spice 1>echo two" (16) giving the
# width; a library's name before the cause would take it some 70 further.
xdotool windowsize "$CONSOLE" 1000 170
xdotool windowmove "$CONSOLE" 10 590
sleep 0.5  # the pane is laid out again at its new size; the look below is paced
shoot
eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed 's/^/C_/')"
text_rows $((C_X + 4)) $((C_Y + 26)) $((C_WIDTH - 24)) $((C_HEIGHT - 34)) >"$WORK/rows"
said="SPICE simulator not available: cannot run $BIN/pl3_spice_host: No such file or directory."
set -- $(head -n 2 "$WORK/rows") 0 0 0 0
status=$2 echo16=$4
advance=$(((echo16 + 8) / 16))
expected=$((${#said} * advance))
off=$((status - expected))
if [ "$echo16" -gt 0 ] && [ "${off#-}" -le $((advance * 3)) ]; then
  passed "the console's line is the real cause alone: ${#said} characters, its ink ending $status pixels in ($expected)"
else
  failed "the console's line ends $status pixels in where the real cause alone (${#said} characters) would end \
about $expected: more stands before it"
fi

# Each command typed after the box gets its answer too: the refusal's line
# on the console under the command's echo (a row more than the echo alone
# adds), and no second box.
console_rows() {
  shoot
  text_rows $((C_X + 4)) $((C_Y + 26)) $((C_WIDTH - 24)) $((C_HEIGHT - 34)) | wc -l
}
rows_before=$(console_rows)
focus_window "$CONSOLE"
xdotool mousemove $((C_X + 60)) $((C_Y + 60)) click 1
xdotool type --delay 15 "echo three"
xdotool key Return
answered() { [ "$(console_rows)" -ge $((rows_before + 2)) ]; }
if poll_for 100 answered; then
  passed "a command typed after the box gets the refusal's line on the console ($rows_before -> $(console_rows) rows)"
else
  failed "a command typed after the box got no line on the console ($rows_before -> $(console_rows) rows)"
fi
spice_box_shown && failed "a second command brought a box of its own" && focus_window "$(spice_box)" &&
  xdotool key Return

new_empty_pcb_symbol
open_bitmap_import
refused "$WORK/bar.png" "a sound PNG, the decoder beside the program not runnable"
chmod +x "$BIN/pl3-image-decoder"
import_sound_bitmap "$WORK/bar.png"
program_ended && fail "the program ended"
exit_without_saving

# The same start with the host beside the program: the console shows the
# simulator's own lines, not the line above.
mv "$WORK/pl3_spice_host" "$BIN/pl3_spice_host"
start_program
present=$(settled_console_ink)
differ=$(compare -metric AE "$WORK/console_missing.png" "$WORK/console.png" null: 2>&1 | cut -d' ' -f1)
echo "console ink with the host beside the program: $present; pixels unlike the start without it: $differ"
[ "${differ:-0}" -gt 500 ] 2>/dev/null && passed "the line without the host is not what the host's start shows" ||
  failed "the console shows the same with the host as without it ($differ pixels differ)"
finish_checks
