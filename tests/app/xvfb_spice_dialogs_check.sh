#!/bin/sh
# "Edit Simulation Settings..." on a private X server: the "Configure Spice"
# dialog shows over a new schematic with its two option boxes; options typed
# there and accepted with OK are shown again when the dialog reopens, read
# back from the schematic.
#   usage: xvfb_spice_dialogs_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_spice_dialogs_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_spice_dialogs_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# Tools (the seventh item of a maximised schematic's bar), "Edit &Simulation
# Settings...": waits for the dialog and sets DX DY DW DH to its place.
open_configure_spice() {
  choose_from_menu 252 Tools s
  wait_for 50 "the Configure Spice dialog did not open" window_named "^Configure Spice$"
  sleep 0.5
  dialog=$(xdotool search --name "^Configure Spice$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/D&/p')"
  DX=$DX DY=$DY DW=$DWIDTH DH=$DHEIGHT
  shoot
}

# White pixels inside the dialog: its two option boxes, less their texts.
dialog_white_pixels() { count_colour "$DX" "$DY" "$DW" "$DH" FFFFFF; }

start_xvfb
start_program
new_schematic
open_configure_spice
face=$(count_colour "$DX" "$DY" "$DW" "$DH" F0F0F0)
white=$(dialog_white_pixels)
echo "dialog ${DW}x${DH} at $DX,$DY: $face face pixels, $white white"
[ "$face" -gt $((DW * DH / 4)) ] || fail "no dialog face drawn ($face pixels)"
[ "$white" -gt 20000 ] || fail "the two option boxes are not drawn ($white white pixels)"
passed "Edit Simulation Settings... shows Configure Spice"

# The analysis box has the focus: type, move to the plot box, type, then to OK.
xdotool type --delay 20 "tran 10u 5m uic"
xdotool key Tab
xdotool type --delay 20 "v(2) v(1)"
xdotool key Tab space
wait_for 50 "OK did not close the dialog" no_window_named "^Configure Spice$"
passed "OK closed the dialog"

open_configure_spice
filled=$(dialog_white_pixels)
echo "reopened: $filled white pixels (empty: $white)"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
[ "$filled" -lt $((white - 150)) ] || fail "the options typed are not shown again ($white then $filled white pixels)"
passed "the schematic kept the options and the dialog shows them again"
xdotool key Escape
wait_for 50 "Escape did not close the dialog" no_window_named "^Configure Spice$"
end_by_sigterm "after the dialog"
finish_checks
