#!/bin/sh
# "Goto Origin" (Shift+O) takes the program's pointer along with the real
# one, checked on a private X server and by the saved board's listing. On a
# new board a track is drawn across the view from a point S (it gives the
# world point under S); "Set Origin" (O) with the mouse on S puts the
# coordinate origin there; the mouse goes far off to the view's other
# quarter, and Shift+O puts the pointer back on S. Then the mouse moves two
# pixels and a track is begun where it stands: the saved track must start
# on the origin (two pixels off it snap back onto it), not where the mouse
# was before the warp.
#   usage: xvfb_goto_origin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_goto_origin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_goto_origin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_goto_origin_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

start_xvfb
start_program
new_board
echo "view ${VW}x${VH} at $VX,$VY"

# The reference track from S, 200 pixels to the right.
SX=$((VX + VW / 4)) SY=$((VY + VH / 4))
draw_track "$SX" "$SY" $((SX + 200)) "$SY"

# The mouse on S, as a hand brings it, and "Set Origin".
focus_frame
glide $((X + 4)) $((Y + HEIGHT - 4)) "$SX" "$SY"
xdotool key o
sleep 0.5
# Far off, in the view's lower right quarter.
MX=$((VX + 3 * VW / 4)) MY=$((VY + 3 * VH / 4))
glide "$SX" "$SY" "$MX" "$MY"
xdotool key shift+o
pointer() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
# The origin is S snapped to the grid (a new board's 1 mm, some 100 pixels
# at its first zoom): the pointer stands within half a grid step of S.
pointer_near_s() {
  set -- $(pointer)
  [ $(($1 - SX)) -ge -60 ] && [ $(($1 - SX)) -le 60 ] && [ $(($2 - SY)) -ge -60 ] && [ $(($2 - SY)) -le 60 ]
}
if poll_for 50 pointer_near_s; then
  passed "Goto Origin put the pointer back on the origin ($(pointer); S at $SX,$SY)"
else
  failed "after Goto Origin the pointer stands at $(pointer), not on the origin at $SX,$SY"
fi
set -- $(pointer)
PX=$(($1 + 2)) PY=$2
xdotool mousemove "$PX" "$PY"
sleep 0.3
# A vertical track begun where the mouse now stands.
draw_track "$PX" "$PY" "$PX" $((PY + 120))

save_board_as "$WORK/Origin.p3p" Main
list_tracks "$WORK/Origin.p3p" Main
sed 's/^/  /' "$WORK/tracks"
# track <layer> x1 y1 x2 y2 w: the horizontal reference from S (the origin),
# and of the other track the end nearer the origin.
set -- $(awk '$1 == "track" && $4 == $6 && $3 != $5 { print $3, $4, $5; exit }' "$WORK/tracks")
RX1=${1:-} RY=${2:-} RX2=${3:-}
set -- $(awk -v x="${RX1:-0}" -v y="${RY:-0}" -v x2="${RX2:-0}" '
  function d(px, py) { return (px - x) * (px - x) + (py - y) * (py - y) }
  $1 == "track" && !($4 == y && $6 == y && $3 == x && $5 == x2) {
    if (d($3, $4) <= d($5, $6)) print $3, $4; else print $5, $6
    exit
  }' "$WORK/tracks")
TX=${1:-} TY=${2:-}
[ -n "$RX2" ] && [ -n "$TY" ] || fail "the saved board does not hold the two tracks drawn"
# World units a pixel, from the reference track's 200 pixels.
UNIT=$(((RX2 - RX1) / 200))
[ "$UNIT" -gt 0 ] || fail "the reference track has no length"
DX=$(((TX - RX1) / UNIT)) DY=$(((TY - RY) / UNIT))
if [ "$DX" -ge -8 ] && [ "$DX" -le 8 ] && [ "$DY" -ge -8 ] && [ "$DY" -le 8 ]; then
  passed "the track begun after Goto Origin starts $DX,$DY pixels from the origin"
else
  failed "the track begun after Goto Origin starts $DX,$DY pixels from the origin (at $TX,$TY; the origin at $RX1,$RY): the program kept the pointer's old place"
fi
finish_checks
