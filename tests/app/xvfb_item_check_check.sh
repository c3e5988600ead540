#!/bin/sh
# "Perform DRC" in a library editor as a designer meets it, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Shape..." opens a shape window in which "Insert", "Straight Line" and two
# clicks draw a line; Shift+F9 runs the shape's check, and "DRC Results"
# opens with its result lines written in the list; OK closes it.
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

xdotool mousemove $((VX + VW / 2)) $((VY + VH / 3))
sleep 0.2
xdotool key shift+F9
wait_for 50 "no \"DRC Results\" after Shift+F9" window_named "^DRC Results$"
sleep 0.5
D=$(xdotool search --name "^DRC Results$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D/')"
shoot
cp "$WORK/shot.png" "$WORK/results.png"
# A row of the list is black text on the list's white; the heading above it
# stands on the dialog's grey. Bands of 16 pixels are tried down the dialog's
# upper half until one is mostly white and holds text.
BAND_W=$((DWIDTH * 60 / 100))
BAND_X=$((DX + DWIDTH / 10))
found=
off=-40
while [ $off -le $((DHEIGHT / 2)) ]; do
  y=$((DY + off))
  off=$((off + 4))
  [ $y -ge 0 ] || continue
  white=$(count_colour "$BAND_X" "$y" "$BAND_W" 16 FFFFFF)
  [ "${white:-0}" -gt $((BAND_W * 16 * 6 / 10)) ] || continue
  text=$(convert "$WORK/shot.png" -crop "${BAND_W}x16+$BAND_X+$y" +repage \
    -colorspace Gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  if [ "${text:-0}" -gt 40 ]; then
    found=$y
    break
  fi
done
[ -n "$found" ] || fail "the \"DRC Results\" list shows no line"
echo "passed: Shift+F9 opened \"DRC Results\" with its lines in the list ($text text pixels)"
focus_window "$D"
xdotool key Return
wait_for 50 "\"DRC Results\" stayed after OK" no_window_named "^DRC Results$"
echo "passed: OK closed \"DRC Results\""
cp "$WORK/results.png" "$WORK/shot.png"
end_by_sigterm "with the unsaved shape open"
finish_checks
