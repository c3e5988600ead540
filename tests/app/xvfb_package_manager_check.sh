#!/bin/sh
# The package manager on a private X server, checked by the pixels of
# screenshots. A project made by pl3_projectgen (a schematic whose symbol is
# packaged into U1, beside the idle instances U2 and U3) is opened through
# "File", "Open General..." and the explorer; then:
#   - "Tools", "Packager..." opens "Packages", whose grid shows the rows;
#   - "Remove Unused Packages" (Tab from the first button, Space) asks
#     whether to go on, Enter answers Yes, and the grid shows fewer rows;
#   - Escape closes it, and opened again it still shows only the kept row.
# The last screenshot is kept as xvfb_package_manager_check.png in OUTPUT_DIR.
#   usage: xvfb_package_manager_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_manager_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_manager_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_manager_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Packages.p3p"
"$PROJECTGEN" packagemanager "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"

# The white pixels of the grid's rows (its empty part is grey), in the left
# two thirds of "Packages" below the column titles, from a new screenshot.
grid_pixels() {
  id=$(xdotool search --name "^Packages$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/D/')"
  shoot
  echo "Packages at ${DWIDTH}x${DHEIGHT}+$DX+$DY" >&2
  count_colour $((DX + DWIDTH / 30)) $((DY + DHEIGHT / 12)) $((DWIDTH * 6 / 10)) $((DHEIGHT * 3 / 4)) FFFFFF
}
open_packager() {
  # "Tools", the third item of a maximised schematic's bar; "Packager..." by its key.
  choose_from_menu 250 Tools p
  wait_for 50 "Packager... opened no Packages dialog" window_named "^Packages$"
  sleep 0.8
}

start_xvfb
start_program
open_through_explorer "$PROJECT"

open_packager
rows=$(grid_pixels)
[ "${rows:-0}" -gt 3000 ] || fail "the Packages grid shows no rows ($rows row pixels)"
passed "Packager... opened Packages; its grid shows the rows ($rows row pixels)"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null

# The first button has the focus; Tab reaches "Remove Unused Packages".
xdotool key Tab space
wait_for 50 "Remove Unused Packages asked nothing" window_named "^Pelmora3$"
passed "Remove Unused Packages asked whether to go on"
xdotool key Return
wait_for 50 "the question stayed" no_window_named "^Pelmora3$"
sleep 0.8
kept=$(grid_pixels)
[ "${kept:-0}" -gt 1000 ] && [ "$kept" -lt $((rows / 2)) ] ||
  fail "the unused rows were not removed ($rows then $kept row pixels)"
passed "the unused rows went, one stayed ($rows then $kept row pixels)"

xdotool key Escape
wait_for 50 "Escape left Packages open" no_window_named "^Packages$"
open_packager
again=$(grid_pixels)
[ "${again:-0}" -gt 1000 ] && [ "$again" -lt $((rows / 2)) ] ||
  fail "opened again, Packages shows other rows ($again row pixels, $kept before)"
passed "opened again, Packages shows the kept row only ($again row pixels)"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
xdotool key Escape
wait_for 50 "Escape left Packages open" no_window_named "^Packages$"
end_by_sigterm "after the package manager"
echo "passed: all"
