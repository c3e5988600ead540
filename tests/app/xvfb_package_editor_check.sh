#!/bin/sh
# The package editor as a designer meets it, checked on a private X server by
# the pixels of screenshots: "File", "New", "New Schematic Package..." asks
# "New Package" (name, value, designator and three pins typed), then opens a
# package window whose pin grid covers the document area; a Pin cell is
# typed over, which changes the pixels of the first row; "Save As" writes
# the package into a new library.
#   usage: xvfb_package_editor_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_editor_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_package_editor_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# White pixels of the frame's lower part (the document area and what is
# below it): the grid's cells are white where the empty MDI client is not.
white_pixels() {
  shoot
  count_colour "$X" $((Y + 80)) "$WIDTH" $((HEIGHT - 160)) FFFFFF
}

start_xvfb
start_program
before=$(white_pixels)

new_package
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shown=$(white_pixels)
[ "$shown" -gt $((before + 20000)) ] || fail "no pin grid shown ($before white pixels before, $shown after)"
cp "$WORK/shot.png" "$WORK/grid.png"
echo "passed: New Schematic Package showed the pin grid ($shown white pixels, $before before)"

# A click on the first row's Pin cell (the document area's top left, below
# the grid's header) gives the grid the keyboard; Enter edits the cell.
focus_frame
CELLX=$((X + 215))
CELLY=$((Y + 75))
[ "$(pixel_colour "$CELLX" "$CELLY")" = FFFFFF ] || fail "no white Pin cell at $CELLX,$CELLY"
xdotool mousemove "$CELLX" "$CELLY" click 1
sleep 0.4
xdotool key Return
sleep 0.4
xdotool key ctrl+a
xdotool type --delay 10 77
xdotool key Return
sleep 0.6
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shoot
changed=$(compare -metric AE "$WORK/grid.png" "$WORK/shot.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed:-0}" -gt 20 ] || fail "typing into the Pin cell changed nothing on the screen (${changed:-0} pixels)"
echo "passed: typing 77 into the first Pin cell changed $changed pixels"

# File, Save As: a new library and the package's name.
LIBRARY="$WORK/Packages.p3l"
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the package" window_focused "^Save Package As$"
xdotool key ctrl+a
xdotool type --delay 10 DIL14
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Package As$"
wait_for 50 "no library written" test -s "$LIBRARY"
echo "passed: Save As wrote the package into a new library"
exit_program
finish_checks
