#!/bin/sh
# The contour view as a designer opens it, checked on a private X server by
# the pixels of screenshots. The "Tools" pane is floated from the toolbars'
# "Windows" menu; a board made by pl3_projectgen is opened; Tools, "Generate
# CNC Isolation" opens the contour view, whose two sides, red (top) and blue
# (bottom), are ORed into magenta over the whole view where the board was
# black; the Tools pane, empty before, lists the view's tools and the default
# bit. The board's tab brings the board back, drawn as before.
#   usage: xvfb_contour_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_contour_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_contour_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_contour_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The toolbars' menu over the empty document area, its last item "Windows",
# and in that the last pane, "Tools".
show_tools_pane() {
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 1
  xdotool key Up Right
  sleep 0.4
  xdotool key Up Return
  wait_for 50 "the Tools pane did not float" window_named "^Tools$"
  PANE=$(xdotool search --name "^Tools$" | head -n 1)
}

# Drawn pixels of the pane's grid: neither the window colour, the face nor
# the frame's.
pane_ink() { count_other "$PX" $((PY + 24)) "$PW" $((PH - 30)) FFFFFF F0F0F0 A0A0A0 99B4D1 E3E3E3; }

PROJECT="$WORK/Board.p3p"
"$PROJECTGEN" drc "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
start_xvfb
start_program
show_tools_pane
# Out of the document area's way, below the frame's panes.
xdotool windowsize "$PANE" 520 220
xdotool windowmove "$PANE" 40 560
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$PANE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/P&/p')"
PW=$PWIDTH PH=$PHEIGHT
echo "Tools pane ${PW}x${PH} at $PX,$PY"
shoot
empty=$(pane_ink)

open_through_explorer "$PROJECT"
echo "board view ${VW}x${VH} at $VX,$VY"
before=$(count_colour "$VX" "$VY" "$VW" "$VH" FF00FF)
board=$(count_other "$VX" "$VY" "$VW" "$VH" 000000 FFFFFF)
cp "$WORK/shot.png" "$WORK/board.png"

# Tools, "Generate CNC Isolation": the 22nd item, which has no key letter.
open_tools_menu
i=0
while [ $i -lt 22 ]; do xdotool key Down; i=$((i + 1)); done
xdotool key Return
sleep 1.5
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
shoot
sides=$(count_colour "$VX" "$VY" "$VW" "$VH" FF00FF)
if [ "$sides" -gt $((VW * VH / 3)) ] && [ "$sides" -gt $((before + 1000)) ]; then
  passed "the contour view shows the two sides ORed, red and blue ($sides magenta pixels, $before before)"
else
  failed "no contour view drawn over the board ($sides magenta pixels, $before before)"
fi
filled=$(pane_ink)
if [ "$filled" -gt $((empty + 200)) ]; then
  passed "the Tools pane lists the view's tools and bit ($filled drawn pixels, $empty before)"
else
  failed "the Tools pane stayed empty ($filled drawn pixels, $empty before)"
fi

# Back to the board through its tab, the first of the tab bar over the view:
# it is drawn as before the view was made from it.
xdotool mousemove $((VX + 16)) $((VY - 10)) click 1
sleep 1
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
shoot
cp "$WORK/shot.png" "$OUT/xvfb_contour_check_board.png" 2>/dev/null
again=$(count_other "$VX" "$VY" "$VW" "$VH" 000000 FFFFFF)
magenta=$(count_colour "$VX" "$VY" "$VW" "$VH" FF00FF)
if [ "$board" -gt 500 ] && [ "$again" -ge $((board * 9 / 10)) ] && [ "$magenta" -le $((before + 100)) ]; then
  passed "the board is drawn again behind its contour view ($again drawn pixels, $board before)"
else
  failed "the board is not drawn as before ($again drawn pixels, $board before, $magenta magenta)"
fi
finish_checks
