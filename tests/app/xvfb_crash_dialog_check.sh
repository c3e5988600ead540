#!/bin/sh
# The crash dialog as a person sees it, checked on a private X server by the
# pixels of a screenshot. pl3_crash_child installs the program's filter and
# writes through an unmapped address on the SDL backend; the dialog
# "Pelmora3 Error" stands on the screen with the explanation's text in its
# upper part, the description box white below it and the three buttons'
# grey faces along the bottom. A description is typed, "Don't Send" is
# pressed with the mouse, and the program ends with exit code 1, its crash
# file kept with the faulting instruction marked in the code dump.
#   usage: xvfb_crash_dialog_check.sh PL3 CRASH_CHILD [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_crash_dialog_check.sh PL3 CRASH_CHILD [RELEASE_PL3] [OUTPUT_DIR]}
CHILD=${2:?usage: xvfb_crash_dialog_check.sh PL3 CRASH_CHILD [RELEASE_PL3] [OUTPUT_DIR]}
OUT=${4:-.}
SHOT=xvfb_crash_dialog_check.png
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
mkdir -p "$WORK/reports"
"$CHILD" "$WORK/reports" wait >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 300 "no crash dialog on the screen" window_named "^Pelmora3 Error$"
DIALOG=$(xdotool search --name "^Pelmora3 Error$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
sleep 0.5
shoot

# The kept report is there while the dialog asks.
ls "$WORK/reports"/crash-*.txt >/dev/null 2>&1 && passed "the report is kept before the dialog asks" ||
  failed "no crash file while the dialog is open"

# The explanation: dark text strokes over the dialog's face in the upper
# part of the dialog.
DIALOG_FACE=$(pixel_colour $((X + 4)) $((Y + HEIGHT - 4)))
text=$(count_other $((X + 20)) $((Y + 30)) $((WIDTH - 40)) $((HEIGHT / 3)) "$DIALOG_FACE" FFFFFF)
[ "${text:-0}" -gt 800 ] && passed "the explanation is written ($text pixels)" ||
  failed "no explanation text in the upper part ($text pixels over $DIALOG_FACE)"
# The description box: a white field in the lower middle.
white=$(count_colour $((X + 30)) $((Y + HEIGHT * 55 / 100)) $((WIDTH - 80)) $((HEIGHT / 8)) FFFFFF)
[ "${white:-0}" -gt 2000 ] && passed "the description box is white ($white pixels)" ||
  failed "no white description box ($white pixels)"

# A description typed into the box shows as dark strokes in it.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 60 / 100)) click 1
sleep 0.2
xdotool type --delay 20 "Placed a via and pressed Undo"
sleep 0.5
shoot
typed=$(count_other $((X + 30)) $((Y + HEIGHT * 50 / 100)) $((WIDTH - 80)) $((HEIGHT / 4)) FFFFFF)
[ "${typed:-0}" -gt 150 ] && passed "the typed description shows ($typed pixels)" ||
  failed "the typed description does not show ($typed pixels)"
cp "$WORK/shot.png" "$WORK/dialog.png"

# "Don't Send" is the middle button of the bottom row.
xdotool mousemove $((X + WIDTH / 2 + 4)) $((Y + HEIGHT - 20)) click 1
program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
wait_for 100 "the program did not end after Don't Send" program_ended
wait "$PROGRAM_PID"
rc=$?
PROGRAM_PID=
[ $rc -eq 1 ] && passed "Don't Send ends the program with 1" || failed "the program ended with $rc, not 1"
report=$(ls "$WORK/reports"/crash-*.txt 2>/dev/null | head -n 1)
if [ -n "$report" ] && grep -q " \[c6\] 00 2a " "$report"; then
  passed "the kept report marks the faulting instruction"
else
  failed "the kept report does not mark the faulting instruction"
  [ -n "$report" ] && cat "$report"
fi
cp "$WORK/dialog.png" "$WORK/shot.png"
finish_checks
