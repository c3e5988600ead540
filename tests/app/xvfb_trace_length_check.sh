#!/bin/sh
# The Trace Length tool as a designer drives it, on a private X server. A
# project made by pl3_projectgen (R1 and R2 of net "SIG" joined by a top
# track to a via, a bottom track to a second via and a top track on to R2)
# is opened through "File", "Open General..." and the explorer; then, with
# the mouse and keys through xdotool:
#   - "Tools", "Trace Length" (the menu checked on screen), reached by the
#     hand gliding up from R1's pad across the view to the menu bar, arms the
#     tool: nothing is measured where the hand left the view; a click on R1's
#     pad then runs the report from that pad, and the board is drawn as
#     before, its tracks and vias in their own colours (the copper it
#     highlighted for the report has its colours back);
#   - the tool armed again and a click on the board beside every pad: the
#     board stays as it is;
#   - "File", "Save": the board's log, read back from the saved project by
#     pl3_projectgen, holds the report's two lines (kind 6, flags 260, each
#     at its pad), "Trace lengths from "R1" pin "1". (Net "SIG")" and R2's
#     route along the copper and through the board at each via, and the
#     report beside the pads added none.
# The board's log pane stands behind the "System Console" tab while the
# docking panes are stand-ins, so its lines are read from the saved board.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_trace_length_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_trace_length_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_trace_length_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_trace_length_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_trace_length_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/TraceLength.p3p"
"$PROJECTGEN" tracelength "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ _ R1X R1Y <<EOF
$(grep '^pad R1 ' "$WORK/layout")
EOF
read -r _ _ R2X R2Y <<EOF
$(grep '^pad R2 ' "$WORK/layout")
EOF
read -r _ V1X _ <<EOF
$(grep '^via ' "$WORK/layout" | sed -n 1p)
EOF
read -r _ V2X _ <<EOF
$(grep '^via ' "$WORK/layout" | sed -n 2p)
EOF
[ -n "${R2Y:-}" ] && [ -n "${V2X:-}" ] || fail "the test project does not hold the pads and vias expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
P1X=$(screen_x "$R1X") P1Y=$(screen_y "$R1Y")
P2X=$(screen_x "$R2X")
TOPX=$(((P1X + $(screen_x "$V1X")) / 2))
BOTTOMX=$((($(screen_x "$V1X") + $(screen_x "$V2X")) / 2))
echo "view ${VW}x${VH} at $VX,$VY; R1 at $P1X,$P1Y, R2 at x $P2X"
mouse_off() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
mouse_off
sleep 0.3
shoot
TOP=$(pixel_colour "$TOPX" "$P1Y")
BOTTOM=$(pixel_colour "$BOTTOMX" "$P1Y")
[ -n "$TOP" ] && [ "$TOP" != 000000 ] || fail "the opened board does not show its top track"
[ -n "$BOTTOM" ] && [ "$BOTTOM" != 000000 ] && [ "$BOTTOM" != "$TOP" ] ||
  fail "the opened board does not show its bottom track in a colour of its own"
# The copper's row from pad to pad, its own colours counted.
ROW="$((P1X - 10)) $((P1Y - 3)) $((P2X - P1X + 20)) 7"
topOwn=$(count_colour $ROW "$TOP")
bottomOwn=$(count_colour $ROW "$BOTTOM")
echo "the top track #$TOP ($topOwn pixels on the row), the bottom one #$BOTTOM ($bottomOwn)"
as_before() {
  shoot
  [ "$(count_colour $ROW "$TOP")" -ge $((topOwn * 9 / 10)) ] &&
    [ "$(count_colour $ROW "$BOTTOM")" -ge $((bottomOwn * 9 / 10)) ]
}

# ---- Tools, Trace Length, then a click on R1 -----------------------------------------------------
# The hand glides from the point up across the view to the menu bar, as a
# hand does, so that the view's cursor follows it out; "Check Rou&te" and
# "&Trace Length" share their letter: the second press reaches Trace Length,
# Enter chooses it. The tool it arms measures from the pad a click takes.
trace_length_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  glide "$1" "$2" $((X + 224)) $((Y + 9))
  open_tools_menu
  xdotool key t
  sleep 0.3
  xdotool key t
  sleep 0.3
  xdotool key Return
  sleep 0.5
  click_at "$1" "$2"
  sleep 0.5
  # The tool is put away before the next road.
  xdotool key Escape
  sleep 0.3
  mouse_off
}
trace_length_at "$P1X" "$P1Y"
if within 50 as_before; then
  passed "after the report on R1 the tracks and vias are drawn in their own colours"
else
  failed "the board did not come back to its own colours ($(count_colour $ROW "$TOP") of $topOwn top pixels)"
fi

# ---- Trace Length beside every pad ------------------------------------------------------------------
trace_length_at "$TOPX" $((P1Y + 60))
if within 30 as_before; then
  passed "Trace Length beside every pad leaves the board as it is"
else
  failed "the board changed after Trace Length beside the pads"
fi
focus_frame

# ---- The report in the board's log ------------------------------------------------------------------
save_and_read_log
# R2's route runs straight along the copper: the steps into the pads' and
# vias' centres make up for the tracks cut at their outlines. Its two layer
# changes (top to bottom and back) each add the new board's default
# stack-up between the two copper layers, one 1.06 mm core (1,526,400 units).
EXPECTED=$(awk -v l=$((R2X - R1X + 2 * 1526400)) 'BEGIN { printf "%g inch / %g mm", l / 36576000, l / 1440000 }')
HEADER="log 6 260 $R1X $R1Y Trace lengths from \"R1\" pin \"1\". (Net \"SIG\")"
ROUTE="log 6 260 $R2X $R2Y     to \"R2\" pin \"1\" ($EXPECTED)"
# The lines without their numbers.
sed 's/^log [0-9]* /log /' "$WORK/log" >"$WORK/lines"
if grep -qxF "$HEADER" "$WORK/lines"; then
  passed "the log holds the report's header line at R1"
else
  failed "no header line \"$HEADER\" in the board's log"
fi
if grep -qxF "$ROUTE" "$WORK/lines"; then
  passed "the log holds R2's route: $EXPECTED"
else
  failed "no route line \"$ROUTE\" in the board's log"
fi
reported=$(grep -c '^log 6 260 ' "$WORK/lines")
if [ "$reported" -eq 2 ]; then
  passed "Trace Length beside the pads logged nothing"
else
  failed "$reported report lines in the log, not 2"
fi

shoot
finish_checks
