#!/bin/sh
# "Perform DRC" in a library editor as a designer meets it, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Shape..." opens a shape window in which "Insert", "Straight Line" and two
# clicks draw a line; Shift+F9 runs the shape's check, and "DRC Results"
# opens with its result line ("DRC Passed") written in the list and no
# failure heading over it: a pass is not reported as a failure; OK closes
# it. A second line apart from the first fails the shape ("Not all shapes
# are connected"): Shift+F9 shows the list under the heading "The DRC was
# failed on the following points:".
#   usage: xvfb_item_check_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_item_check_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_item_check_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
new_item h "Create New Shape"
choose_from_insert l
MIDY=$((VY + VH / 2))
click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 100 ] || fail "no line drawn in the shape ($drawn pixels)"
echo "passed: a line drawn in a new shape ($drawn pixels)"

# Shift+F9 and the "DRC Results" it opens, shot: D and its geometry D*; the
# list's top row LIST_TOP (the first row of the dialog's upper half that is
# white across); LINE_TEXT the text pixels of its first line; HEADING the
# ink over the list, where the heading stands.
check_results() {
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 3))
  sleep 0.2
  xdotool key shift+F9
  wait_for 50 "no \"DRC Results\" after Shift+F9" window_named "^DRC Results$"
  D=$(xdotool search --name "^DRC Results$" | head -n 1)
  poll_for 100 results_painted || fail "the \"DRC Results\" list was not seen painted"
  BAND_W=$((DWIDTH * 60 / 100))
  BAND_X=$((DX + DWIDTH / 10))
  LINE_TEXT=$(convert "$WORK/shot.png" -crop "${BAND_W}x16+$BAND_X+$((LIST_TOP + 1))" +repage \
    -colorspace Gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  HEADING=$(convert "$WORK/shot.png" -crop "${BAND_W}x16+$BAND_X+$((LIST_TOP - 18))" +repage \
    -colorspace Gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  echo "the list's top row at $((LIST_TOP - DY)) pixels down the dialog; its first line ${LINE_TEXT:-0}" \
    "text pixels, the heading ${HEADING:-0}"
}
# The dialog is shot with its list drawn: a row that is white across in the
# dialog's upper half, and text on the list's first line.
results_painted() {
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D/')"
  shoot
  LIST_TOP=
  y=$((DY + 8))
  while [ $y -le $((DY + DHEIGHT / 2)) ]; do
    white=$(count_colour $((DX + DWIDTH / 10)) "$y" $((DWIDTH * 60 / 100)) 1 FFFFFF)
    if [ "${white:-0}" -gt $((DWIDTH * 60 / 100 * 9 / 10)) ]; then
      LIST_TOP=$y
      break
    fi
    y=$((y + 1))
  done
  [ -n "$LIST_TOP" ] || return 1
  text=$(convert "$WORK/shot.png" -crop "$((DWIDTH * 60 / 100))x16+$((DX + DWIDTH / 10))+$((LIST_TOP + 1))" +repage \
    -colorspace Gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${text:-0}" -gt 40 ]
}
# The heading over the list is there or not as expected; the shot is kept
# beside the check's when it is not: heading_is none|shown WHAT SHOT WRONG.
heading_is() {
  if [ "$1" = none ] && [ "${HEADING:-0}" -le 10 ]; then
    passed "$2 stands under no failure heading"
  elif [ "$1" = shown ] && [ "${HEADING:-0}" -gt 40 ]; then
    passed "$2 stands under the failure heading ($HEADING ink pixels)"
  else
    cp "$WORK/shot.png" "$OUT/xvfb_item_check_$3.png" 2>/dev/null
    failed "$2: the failure heading is not as it should be (${HEADING:-0} ink pixels, $1 expected): $4"
  fi
}
close_results() {
  focus_window "$D"
  xdotool key Return
  wait_for 50 "\"DRC Results\" stayed after OK" no_window_named "^DRC Results$"
}

check_results
cp "$WORK/shot.png" "$WORK/results.png"
passed "Shift+F9 opened \"DRC Results\" with its line in the list ($LINE_TEXT text pixels)"
heading_is none "the sound shape's \"DRC Passed\"" pass "a pass reported as a failure"
close_results
echo "passed: OK closed \"DRC Results\""

# A second line, apart from the first: the shape's copper is not connected.
# The view takes the keyboard back first (a click that only activates it).
xdotool mousemove $((VX + 10)) $((VY + VH - 10))
sleep 0.2
xdotool click 1
sleep 0.3
xdotool key Escape
choose_from_insert l
LOWY=$((VY + 5 * VH / 6))
click_track $((VX + VW / 5)) "$LOWY" $((VX + 4 * VW / 5)) "$LOWY"
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
two=$(drawn_pixels)
[ "$two" -gt $((drawn + drawn / 5)) ] || fail "no second line drawn in the shape ($drawn pixels before, $two after)"
echo "passed: a second line drawn apart from the first ($two pixels)"
check_results
heading_is shown "the failure of the shape of two lines apart" fail "a failure listed as if passed"
close_results
cp "$WORK/results.png" "$WORK/shot.png"
end_by_sigterm "with the unsaved shape open"
finish_checks
