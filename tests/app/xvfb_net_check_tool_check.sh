#!/bin/sh
# The per-net check tool as a designer uses it, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen holds a
# board whose net GND passes 7.5 thou under net SIG's track. Tools, "Check
# Route", then a click on SIG's left pad: the net's copper is found, its
# connections pass and its clearances do not, so a marker is drawn beside
# the fault where the board was black; the saved board's log holds the
# clearance line and no "passed" line.
#   usage: xvfb_net_check_tool_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_net_check_tool_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_net_check_tool_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_net_check_tool_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

open_drc_board
# Off the view: a tool scrolls the view while the mouse rests at its edge.
mouse_off() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); sleep 0.3; }
mouse_off
shoot
# SIG's left pad is the leftmost of the pads' colour in the view: its left
# edge, and the middle of the land a few pixels in.
PAD=7F007F
set -- $(convert "$WORK/shot.png" -crop "${VW}x${VH}+$VX+$VY" +repage -depth 8 txt:- 2>/dev/null |
  sed -n "s/^\([0-9]*\),\([0-9]*\):.*#$PAD.*/\1 \2/p" | sort -n | head -n 1)
[ -n "${2:-}" ] || fail "no pad drawn in the view"
PX=$((VX + $1 + 5))
PY=$((VY + $2))
echo "SIG's pad at $PX,$PY"
cp "$WORK/shot.png" "$WORK/before.png"

# ---- Tools, Check Route, and a click on SIG's pad ------------------------------------------------
check_route_at "$PX" "$PY"
sleep 0.5
mouse_off
check_marker_drawn
cp "$WORK/shot.png" "$WORK/after.png"
focus_frame
xdotool key Escape
sleep 0.3

# ---- The lines in the board's log ---------------------------------------------------------------
save_and_read_log
if grep -q 'Too close' "$WORK/log"; then
  passed "the log holds the clearance fault of the net"
else
  failed "no clearance line in the log"
fi
if grep -q 'passed DRC' "$WORK/log"; then
  failed "the net was logged as passed"
else
  passed "the net is not logged as passed"
fi
finish_checks
