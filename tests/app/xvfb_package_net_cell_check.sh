#!/bin/sh
# The package grid's "Global Net" cell as a librarian reaches it, on a
# private X server with xdotool: a new package of 3 pins, the function GND
# given to row 1; then
#   - Right from row 1's Gates makes its Global Net current and brings it
#     into view (the column stands right of what the window shows);
#   - Enter on it opens no editor (a pin has a function or a global net,
#     never both) and the status bar says why;
#   - row 2, which has no function, takes the Global Net VCC (Down from
#     row 1's, Enter, the name and Enter), and the
#     package saved after lists row 1 with GND and no net, row 2 with VCC.
#   usage: xvfb_package_net_cell_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_net_cell_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_net_cell_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_net_cell_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_new_package 3 GND
choose_function 0 G

# The current cell's blue anywhere along a row of the window: row_current ROW.
row_current() {
  shoot
  [ "$(count_colour "$X" $((Y + 75 + $1 * 18 - 6)) "$WIDTH" 12 0078D7)" -gt 200 ]
}
# The status bar's text rows against the screenshot status.png.
status_changed() {
  shoot
  [ "$(changed_between "$WORK/status.png" "$WORK/shot.png" "$X" $((Y + HEIGHT - 18)) 500 14)" -gt 0 ]
}

take_cell 2 0 1
if poll_for 30 row_current 0; then
  passed "Right from Gates brought row 1's Global Net into view as the current cell"
else
  failed "Right from Gates left no current cell in view on row 1"
fi
shoot
cp "$WORK/shot.png" "$WORK/status.png"
xdotool key Return
if poll_for 50 status_changed; then
  passed "Enter on the Global Net of a row with a function: the status bar says why it takes nothing"
else
  failed "Enter on the Global Net of a row with a function left the status bar as it was"
fi
# Whatever is typed now goes into no cell.
xdotool type --delay 20 NET
xdotool key Return
sleep 0.5

# Down to row 2's Global Net (the grid scrolled: the keys, not the places,
# lead there), and VCC typed into it.
xdotool key Down
sleep 0.3
xdotool key Return
sleep 0.5  # the cell's editor opens
xdotool type --delay 20 VCC
xdotool key Return
sleep 0.5
PACKAGES="$WORK/Packages.p3l"
save_item_into "$PACKAGES" NETS "Save Package As"
"$PROJECTGEN" package "$PACKAGES" NETS >"$WORK/package" || fail "the saved package could not be read"
cat "$WORK/package"
row() { awk -v n="$1" '$1 == "row" && $2 == n' "$WORK/package"; }
case "$(row 1)" in
  *"function GND "*"net -") passed "row 1 keeps its function GND and no global net" ;;
  *) failed "row 1 is saved as '$(row 1)'" ;;
esac
case "$(row 2)" in
  *"function - "*"net VCC") passed "row 2, without a function, took the global net VCC" ;;
  *) failed "row 2 is saved as '$(row 2)'" ;;
esac
finish_checks
