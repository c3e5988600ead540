#!/bin/sh
# The "Layers" pane and the board's stack-up as a designer uses them,
# checked on a private X server by the pixels of screenshots. On a new board
# a straight track is drawn; the "Layers" tab is brought forward and its list
# shows a tick in the Visible column of each shown layer. The rows are
# double-clicked in their Visible column one by one until the track leaves the
# view: the row's tick goes with it, and a second double click brings both
# back. Then "Board Setup", its "Layer Stackup" page: the stack-up is drawn
# in its copper, core and prepreg colours.
#   usage: xvfb_layers_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_layers_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_layers_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The largest white block of the last screenshot within x y w h (thinned by 4
# pixels so that text and thin lines go, then grown back): WX WY WW WH.
white_block() {
  g=$(convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#FFFFFF" \
    -morphology Erode Square:4 -format "%@" info: 2>/dev/null)
  WW=$((${g%%x*} + 8))
  rest=${g#*x}
  WH=$((${rest%%+*} + 8))
  rest=${rest#*+}
  WX=$(($1 + ${rest%%+*} - 4))
  WY=$(($2 + ${rest#*+} - 4))
}

# Pixels of x y w h that differ from the commonest colour there: the ink
# drawn on a cell's ground, whatever that ground is.
cell_ink() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:- 2>/dev/null |
    awk '{ n = $1 + 0; total += n; if (n > most) most = n } END { print total - most }'
}

# The centre lines of the rows whose Visible cell (x from the list's left
# + 100, 45 wide) holds a tick, one a line.
ticked_rows() {
  convert "$WORK/shot.png" -crop "41x${WH}+$((WX + 102))+$WY" +repage -colorspace Gray -depth 8 txt:- 2>/dev/null |
    awk -v top="$WY" -F'[,: ]+' 'NR > 1 {
           y = $2; v = $0; sub(/.*gray\(/, "", v); sub(/[^0-9].*/, "", v)
           if (v + 0 < 128) dark[y] = 1
         }
         END {
           inrow = 0
           for (y = 0; y <= 2000; y++) {
             if ((y in dark) && !inrow) { start = y; inrow = 1 }
             if (!(y in dark) && inrow) { print top + int((start + y - 1) / 2); inrow = 0 }
           }
         }'
}

double_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  sleep 0.8
}

start_xvfb
start_program
new_board
draw_track $((VX + VW / 4)) $((VY + VH / 2)) $((VX + VW * 3 / 4)) $((VY + VH / 2))
shoot
set -- $(view_colour) 0
TRACK=${1:-000000}
TRACK_PIXELS=${2:-0}
[ "$TRACK_PIXELS" -gt 100 ] && passed "a track is drawn in #$TRACK ($TRACK_PIXELS pixels)" ||
  fail "no track on the new board ($TRACK_PIXELS pixels)"

# The Layers tab (the group at the frame's lower right) becomes current.
focus_frame
show_layers_tab
cp "$WORK/shot.png" "$WORK/layers.png"
white_block $((X + 508)) $((Y + 262)) 258 265
echo "the list at $WX,$WY, ${WW}x$WH"
[ "$WW" -gt 200 ] && [ "$WH" -gt 100 ] && passed "the Layers pane shows its list (${WW}x$WH)" ||
  fail "no list in the Layers pane (${WW}x$WH)"
ticked_rows >"$WORK/rows"
ROWS=$(wc -l <"$WORK/rows")
[ "$ROWS" -ge 4 ] && passed "$ROWS shown layers are ticked in the Visible column" ||
  fail "only $ROWS ticks in the Visible column"

# Each ticked row in turn: a double click in its Visible cell hides its
# layer; the track's layer takes the track out of the view.
FOUND=
for ROW_Y in $(head -n 12 "$WORK/rows"); do
  xdotool mousemove $((WX + 20)) "$ROW_Y" click 1
  sleep 0.5
  shoot
  INK_SHOWN=$(cell_ink $((WX + 102)) $((ROW_Y - 5)) 41 11)
  double_click $((WX + 122)) "$ROW_Y"
  shoot
  INK_HIDDEN=$(cell_ink $((WX + 102)) $((ROW_Y - 5)) 41 11)
  LEFT=$(count_colour "$VX" "$VY" "$VW" "$VH" "$TRACK")
  echo "row at $ROW_Y: tick $INK_SHOWN -> $INK_HIDDEN pixels, track $TRACK_PIXELS -> $LEFT"
  [ "$INK_HIDDEN" -lt "$INK_SHOWN" ] || failed "the tick of the row at $ROW_Y stayed after the double click"
  if [ "${LEFT:-0}" -lt $((TRACK_PIXELS / 4)) ]; then
    FOUND=$ROW_Y
    cp "$WORK/shot.png" "$WORK/hidden.png"
    break
  fi
  double_click $((WX + 122)) "$ROW_Y"
done
[ -n "$FOUND" ] && passed "hiding the track's layer by double click takes the track out of the view" ||
  fail "no layer's double click hid the track"
double_click $((WX + 122)) "$FOUND"
shoot
BACK=$(count_colour "$VX" "$VY" "$VW" "$VH" "$TRACK")
INK_BACK=$(cell_ink $((WX + 102)) $((FOUND - 5)) 41 11)
[ "${BACK:-0}" -gt $((TRACK_PIXELS * 3 / 4)) ] && [ "$INK_BACK" -gt "$INK_HIDDEN" ] &&
  passed "a second double click shows the layer again: the tick and the track are back" ||
  failed "after the second double click: track $BACK pixels, tick $INK_BACK pixels"

# Board Setup's Layer Stackup page: the stack-up in its colours.
focus_frame
xdotool key alt+b
sleep 0.6
xdotool key b
wait_for 150 "no Board Setup dialog" window_named "^Board Setup$"
sleep 0.8
shoot
# Tab from the copper layer count and the thickness reaches the page tabs;
# Right brings the next page, "Layer Stackup".
xdotool key Tab
sleep 0.2
xdotool key Tab
sleep 0.2
xdotool key Right
sleep 0.8
shoot
cp "$WORK/shot.png" "$WORK/stackup.png"
COPPER=$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" C87828)
CORE=$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" 789646)
PREPREG=$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" E1D796)
echo "stack-up pixels: copper $COPPER, core $CORE, prepreg $PREPREG"
[ "${COPPER:-0}" -gt 200 ] && [ "${CORE:-0}" -gt 500 ] &&
  passed "the Layer Stackup page draws the board's copper and core" ||
  failed "no stack-up drawn (copper $COPPER, core $CORE pixels)"
xdotool key Escape
wait_for 100 "Board Setup stayed after Escape" no_window_named "^Board Setup$"
cp "$WORK/stackup.png" "$WORK/shot.png"
[ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/layers.png" "$WORK/hidden.png" "$XVFB_SHOTS/" 2>/dev/null
finish_checks
