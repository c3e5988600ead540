#!/bin/sh
# The contour view fitted to the window it is shown in, checked on a private
# X server by the pixels of screenshots. The edit walk's board made by
# pl3_projectgen (parts turned 45, 90 and 135 degrees on both sides over two
# inner planes, three vias in a row across its middle) is opened and
# "Generate CNC Isolation" chosen from the Tools menu. The view opens
# maximised like the board's, and its first fit spreads the top copper over
# the whole width of the view: the vias' drill path (blue, dashed) stands
# in the middle of the view, as the vias stand in the middle of the copper,
# and spans the part of the view's width that the vias span of the copper's.
#   usage: xvfb_contour_fit_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_contour_fit_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_contour_fit_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_contour_fit_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Walk.p3p"
"$PROJECTGEN" editwalk "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
# The top copper runs from the outer pad of the part turned 45 degrees on the
# left (its round of 731,520 units around a pad 1,828,800 units from the
# part's centre along the diagonal) to its mirror image on the right of the
# board's middle, 384,048,000: 18,679,752 units. The vias stand 1,828,800
# units apart with the middle one on the board's middle.
COPPER=18679752
VIAS=3657600
start_xvfb
start_program
open_through_explorer "$PROJECT"
echo "board view ${VW}x${VH} at $VX,$VY"

# Tools, "Generate CNC Isolation": the 22nd item, which has no key letter.
open_tools_menu
i=0
while [ $i -lt 22 ]; do xdotool key Down; i=$((i + 1)); done
xdotool key Return
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
contour_shown() { shoot; [ "$(count_colour "$VX" "$VY" "$VW" "$VH" FF00FF)" -gt $((VW * VH / 3)) ]; }
wait_for 100 "no contour view over the board" contour_shown
within 30 view_still || echo "note: the contour view did not stand still"
# The blue of the drill path: its box in the view.
box=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#0000FF" \
  -fill white -opaque "#0000FF" -format "%@" info: 2>/dev/null)
case "$box" in *x*+*+*) ;; *) fail "no drill path drawn in the contour view" ;; esac
bw=${box%%x*} rest=${box#*x}
rest=${rest#*+}
bx=${rest%%+*}
centre=$((bx + bw / 2))
want=$((VW * VIAS / COPPER))
echo "drill path ${bw} pixels wide from $bx in a view ${VW} wide; the vias' share of the copper ${want}"
off=$((centre - VW / 2))
if [ "$off" -ge -8 ] && [ "$off" -le 8 ]; then
  passed "the drill path stands in the middle of the view ($off pixels off)"
else
  failed "the drill path stands $off pixels off the view's middle: the view is fitted to another size"
fi
if [ "$bw" -ge $((want - 8)) ] && [ "$bw" -le $((want + 8)) ]; then
  passed "the drill path spans the vias' share of the view's width ($bw pixels, $want wanted)"
else
  failed "the drill path spans $bw pixels, not the $want the vias' share of the copper gives"
fi
finish_checks
