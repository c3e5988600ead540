#!/bin/sh
# "Edit Spice Information..." of the package editor on a private X server:
# over a new package the gate list "Edit Spice Information" opens, "New..."
# opens the one-gate dialog of the same name, a gate named there and
# accepted with Enter shows as a row of the list, and after OK the package
# keeps it: the list opened again shows the row.
#   usage: xvfb_spice_gates_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_spice_gates_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_spice_gates_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

gate_dialogs() { xdotool search --name "^Edit Spice Information$" 2>/dev/null | wc -l; }
two_gate_dialogs() { [ "$(gate_dialogs)" -ge 2 ]; }
one_gate_dialog() { [ "$(gate_dialogs)" -eq 1 ]; }

# Package, "Edit &Spice Information...": sets DX DY to the dialog's corner.
open_gate_list() {
  choose_from_menu 77 Package s
  wait_for 50 "the gate list did not open" window_named "^Edit Spice Information$"
  sleep 0.5
  dialog=$(xdotool search --name "^Edit Spice Information$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed -n 's/^\(X\|Y\)=/D&/p')"
  shoot
}
# What is drawn in the list's rows (below its header): pixels neither white
# nor the selection's colour.
row_ink() { count_other $((DX + 12)) $((DY + 32)) 330 120 FFFFFF 0078D7 F0F0F0; }

start_xvfb
start_program
new_package

open_gate_list
empty=$(row_ink)
face=$(count_colour "$DX" "$DY" 440 200 F0F0F0)
echo "gate list at $DX,$DY: $face face pixels, $empty drawn in its rows"
[ "${face:-0}" -gt 15000 ] || fail "no dialog face drawn ($face pixels)"
passed "Package, Edit Spice Information... opens the gate list"

# The list has the focus: Tab to "New...", Space presses it.
xdotool key Tab space
wait_for 50 "New... opened no gate dialog" two_gate_dialogs
passed "New... opens the one-gate dialog"
sleep 0.3
# The component type box has the focus: Tab to the gate's name.
xdotool key Tab
xdotool type --delay 20 "GATEA"
xdotool key Return
wait_for 50 "Enter did not close the gate dialog" one_gate_dialog
sleep 0.5
shoot
named=$(row_ink)
echo "rows: $empty drawn pixels before, $named with the new gate"
[ "${named:-0}" -gt $((${empty:-0} + 30)) ] && passed "the new gate shows as a row" ||
  failed "no row for the new gate ($empty then $named pixels)"
# OK (the default button) keeps the gates in the package.
xdotool key Return
wait_for 50 "OK did not close the gate list" no_window_named "^Edit Spice Information$"
sleep 0.5

open_gate_list
again=$(row_ink)
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
echo "reopened: $again drawn pixels in the rows"
[ "${again:-0}" -gt $((${empty:-0} + 30)) ] && passed "the package kept the gate: the list shows it again" ||
  failed "the reopened list shows no gate ($again pixels, $empty when empty)"
xdotool key Escape
wait_for 50 "Escape did not close the gate list" no_window_named "^Edit Spice Information$"
end_by_sigterm "after the gate list"
finish_checks
