#!/bin/sh
# The design rule check as a designer runs it, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen holds a
# board whose net GND passes 7.5 thou under net SIG's track (the default
# rule asks 8). "DRC", "Perform Full DRC" opens the progress dialog "Design
# rule check progress", whose report list fills with lines (the mouse wheel
# over it scrolls three lines a notch) and which waits for Close; Enter
# closes it, and the board then shows the markers of the
# violations where there were none: a label with its leaders beside the
# fault, new pixels where the board was black.
#   usage: xvfb_drc_run_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_drc_run_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_drc_run_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_drc_run_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

open_drc_board
mouse_off() { xdotool mousemove $((VX + VW - 5)) $((VY + VH - 5)); sleep 0.3; }
mouse_off
shoot
cp "$WORK/shot.png" "$WORK/before.png"

DRC_AT=$((X + 366))
xdotool mousemove "$DRC_AT" $((Y + 9)) click 1
wait_for 150 "the DRC menu did not open" menu_shown "$DRC_AT"
xdotool key f
wait_for 100 "no progress dialog" window_named "^Design rule check progress$"
report_listed() {
  D=$(xdotool search --name "^Design rule check progress$" | head -n 1)
  [ -n "$D" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  shoot
  # The report list: its upper part, dark text on white once lines are listed.
  LISTED=$(count_other $((D_X + 16)) $((D_Y + 110)) $((D_WIDTH - 40)) 120 FFFFFF F0F0F0)
  [ "${LISTED:-0}" -gt 300 ]
}
if within 100 report_listed; then
  passed "the progress dialog lists its report lines ($LISTED pixels of text)"
else
  failed "the progress dialog's report list stayed empty (${LISTED:-?} pixels)"
fi
cp "$WORK/shot.png" "$WORK/dialog.png"

# The wheel over the report list, left at its last lines when the run ends:
# a notch away from the user shows three earlier lines, a notch towards the
# user the last ones again. Its rows are 14 pixels from 77 below the
# dialog's top, 12 in from its left; each move is read as a whole number of
# rows by which the list's text shifted.
RX=$((D_X + 12)) RY=$((D_Y + 77)) RW=360 RH=147
shoot
cp "$WORK/shot.png" "$WORK/list0.png"
list_settled() {
  shoot
  moved=$(rows_moved "$WORK/list0.png" "$WORK/shot.png" "$RX" "$RY" "$RW" "$RH" 14 up)
  cp "$WORK/shot.png" "$WORK/list0.png"
  [ "$moved" = 0 ]
}
within 100 list_settled || failed "the report list kept changing"
wheel_moved() {
  shoot
  MOVED=$(rows_moved "$WORK/list0.png" "$WORK/shot.png" "$RX" "$RY" "$RW" "$RH" 14 "$1")
  [ -n "$MOVED" ] && [ "$MOVED" != 0 ]
}
xdotool mousemove $((RX + RW / 2)) $((RY + RH / 2))
for way in up down; do
  MOVED=
  if [ "$way" = up ]; then xdotool click 4; else xdotool click 5; fi
  within 50 wheel_moved "$way"
  [ "${MOVED:-}" = 3 ] && passed "a notch $way over the report list scrolls it three lines" ||
    failed "a notch $way over the report list scrolled ${MOVED:-no whole number of} lines, not three"
  cp "$WORK/shot.png" "$WORK/list0.png"
done
within 50 window_named "^Design rule check progress$" || failed "the dialog did not wait for Close"
focus_window "$D"
xdotool key Return
if within 100 window_gone "^Design rule check progress$"; then
  passed "Close ends the run's dialog"
else
  failed "the dialog stayed after Close"
fi
focus_frame
mouse_off
check_marker_drawn
cp "$WORK/shot.png" "$WORK/after.png"
finish_checks
