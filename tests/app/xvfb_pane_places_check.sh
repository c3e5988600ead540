#!/bin/sh
# Where the floating panes stand, on a private X server. The "Spice Console"
# brought back from the toolbars' "Windows" menu floats at a size its text
# fits: the simulator's banner ends well inside the console, not at its edge.
# Over a new schematic, "plot v(2)" of an RC step opens its plot window in
# front of the console (the trace's blue shows where the console stood).
# After File, Exit
# the console's place is moved in dockingwindows.xml so that most of it lies
# past the screen's bottom-right corner; at the next start it comes back
# wholly on the screen, its frame drawn at the screen's edges.
#   usage: xvfb_pane_places_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pane_places_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_pane_places_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

printf 'rc step\nV1 1 0 PULSE(0 1 0 1n 1n 10 20)\nR1 1 2 1k\nC1 2 0 1u\n.end\n' >"$WORK/rc.cir"

# The console's place and size: CX CY CW CH.
console_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$CONSOLE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/C&/p')"
  CW=$CWIDTH CH=$CHEIGHT
}
console_command() {
  xdotool mousemove $((CX + 60)) $((CY + CH - 12)) click 1
  sleep 0.2  # a person's pace: the click's focus, then the keys
  xdotool type --delay 15 "$1"
  xdotool key Return
  # A person's pace between commands; what the last one shows is waited for.
  sleep "${2:-0.5}"
}
# The console at its place and size, painted and standing still (CX CY CW CH).
console_settled() {
  console_geometry
  shoot
  region_still "$CX" "$CY" "$CW" "$CH"
}
# The console moved to x y: console_at X Y.
console_at() { console_geometry && [ "$CX" -eq "$1" ] && [ "$CY" -eq "$2" ]; }
# Ink (text) in a part of the last screenshot: pixels darker than mid-grey.
dark_pixels() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

start_xvfb
start_program
LAYOUT="$XDG_CONFIG_HOME/pelmora3/dockingwindows.xml"
show_spice_console
console_banner() {
  console_settled && [ "$(dark_pixels $((CX + 4)) $((CY + 24)) $((CW - 8)) $((CH - 30)))" -gt 200 ]
}
within 50 console_banner || echo "note: the console did not stand painted with its banner"
console_geometry
echo "the console first floats ${CW}x${CH} at $CX,$CY"
shoot
# The text area: below the caption (about 20 pixels), inside the frame.
TEXT_X=$((CX + 4)) TEXT_Y=$((CY + 24)) TEXT_W=$((CW - 8)) TEXT_H=$((CH - 30))
ink=$(dark_pixels "$TEXT_X" "$TEXT_Y" "$TEXT_W" "$TEXT_H")
last=$(last_ink_column "$TEXT_X" "$TEXT_Y" "$TEXT_W" "$TEXT_H")
echo "the console's text: $ink dark pixels, the last of them $last pixels in of $TEXT_W"
[ "${ink:-0}" -gt 200 ] || failed "the console shows no banner text ($ink dark pixels)"
# The scroll bar (about 17 pixels) and a margin stay clear of text.
if [ "${last:-$TEXT_W}" -lt $((TEXT_W - 40)) ] && [ "$CW" -gt 300 ]; then
  passed "the console's first size fits its text (${CW}x${CH}, text ends $((TEXT_W - last)) pixels before the edge)"
else
  failed "the console's text is cut at its first size (${CW}x${CH}, text ends at $last of $TEXT_W)"
fi

# Out of the way of the new schematic (a new document shows in front of the
# floating panes over it), then over the documents' middle, where the plot
# will show.
xdotool windowmove "$CONSOLE" 40 600
within 30 console_at 40 600 || echo "note: the console did not move to 40,600"
new_schematic
xdotool windowmove "$CONSOLE" $((VX + 20)) $((VY + VH / 3))
within 30 console_at $((VX + 20)) $((VY + VH / 3)) || echo "note: the console did not move over the documents"
within 50 console_settled || echo "note: the console did not stand still over the documents"
console_geometry
shoot
blue_before=$(count_colour "$CX" "$CY" "$CW" "$CH" 0000FF)
# The first click gives the console the keyboard; a first line may go astray.
console_command "echo ready"
console_command "source $WORK/rc.cir"
console_command "tran 10u 5m" 1.5
console_command "plot v(2)" 1.5
plot_in_front() {
  shoot
  [ "$(count_colour "$CX" "$CY" "$CW" "$CH" 0000FF)" -gt $((${blue_before:-0} + 30)) ]
}
if within 100 plot_in_front; then
  passed "the plot opened in front of the console (its trace shows where the console stands)"
else
  failed "the plot opened behind the console ($(count_colour "$CX" "$CY" "$CW" "$CH" 0000FF) blue pixels there)"
fi

exit_without_saving
[ -s "$LAYOUT" ] || fail "no dockingwindows.xml written"
grep -q 'id="8" fx=' "$LAYOUT" || fail "the layout holds no floating Spice Console: $(cat "$LAYOUT")"
# Most of the console past the screen's bottom-right corner (1024 x 768).
sed -i 's/\(id="8" fx="\)[-0-9]*\(" fy="\)[-0-9]*"/\1900\2700"/' "$LAYOUT"
grep -q 'id="8" fx="900" fy="700"' "$LAYOUT" || fail "the layout could not be edited: $(cat "$LAYOUT")"
start_program
wait_for 50 "the Spice Console did not float at the start" window_named "^Spice Console$"
CONSOLE=$(xdotool search --name "^Spice Console$" | head -n 1)
within 50 console_settled || echo "note: the console did not stand still after the restart"
console_geometry
echo "after the restart the console stands ${CW}x${CH} at $CX,$CY"
shoot
if [ "$CX" -ge 0 ] && [ "$CY" -ge 0 ] && [ $((CX + CW)) -le 1024 ] && [ $((CY + CH)) -le 768 ] && [ "$CX" -lt 900 ]; then
  passed "the console saved partly off the screen comes back wholly on it"
else
  failed "the console is not wholly on the screen (${CW}x${CH} at $CX,$CY)"
fi
# Its frame is drawn at the screen's right and bottom edges (the screen is black elsewhere).
right=$(pixel_colour 1021 $((CY + CH / 2)))
bottom=$(pixel_colour $((CX + CW / 2)) 765)
[ -n "$right" ] && [ "$right" != "000000" ] && [ -n "$bottom" ] && [ "$bottom" != "000000" ] &&
  passed "the console's right and bottom are drawn on the screen" ||
  failed "the console's edges are not on the screen (right #$right, bottom #$bottom)"
finish_checks
