#!/bin/sh
# The design rule check as a designer runs it, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen holds a
# board whose net GND passes 7.5 thou under net SIG's track (the default
# rule asks 8). "DRC", "Perform Full DRC" opens the progress dialog "Design
# rule check progress", whose report list fills with lines and which waits
# for Close; Enter closes it, and the board then shows the markers of the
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
sleep 0.5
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
