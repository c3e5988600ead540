#!/bin/sh
# A package's pin map entered as a designer enters it, on a private X server,
# the saved package read back by our reader (pl3_projectgen package) and the
# footprint it names listed before (pl3_projectgen pads):
#   - "File", "New", "New Schematic Package..." with four pins, and
#     "Browse..." choosing the footprint "SOIC6" of a library through the
#     open dialog and the explorer: the Footprint field shows the path as this
#     system names it (the library's path, "/" and the item), not a drive
#     letter and backslashes;
#   - the grid's rows take the footprint's first four pad names, 1 to 4;
#   - "A1" typed into the first Pin cell is kept; "Tools", "Edit Function
#     Table..." adds the functions IN and OUT, which the Function cells' drop
#     down then offers; a Function chosen by its first letter, Gates typed,
#     and a Global Net typed are kept, and all are saved in the rows' order.
#   usage: xvfb_package_pin_map_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_pin_map_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_pin_map_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_pin_map_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
PACKAGES="$WORK/Packages.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >/dev/null || fail "no footprint library written"
"$PROJECTGEN" pads "$LIBRARY" SOIC6 >"$WORK/footprint" || fail "the footprint could not be read"
echo "before: the footprint the package names"
sed 's/^/  /' "$WORK/footprint"

start_xvfb
start_program

# ---- New Package with its footprint browsed for ----------------------------------------------

focus_frame
new_from_file_menu a
wait_for 50 "no \"New Package\" dialog" window_focused "^New Package$"
DIALOG=$(xdotool search --name "^New Package$" | head -n 1)
xdotool type --delay 10 QUAD
xdotool key Tab
xdotool type --delay 10 74HC00
xdotool key Tab
xdotool type --delay 10 U
xdotool key Tab
xdotool type --delay 10 4
eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
# The dialog's fields, by their places in its layout: Footprint's edit and
# "Browse..." to its right.
FIELDX=$((D_X + 230)) FIELDY=$((D_Y + 121))
xdotool mousemove $((D_X + 388)) "$FIELDY" click 1
wait_for 50 "\"Browse...\" opened no open dialog" window_focused "^Open$"
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no explorer" window_named "^Exploring "
EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
focus_window "$EXPLORER"
wait_for 100 "the explorer's list is not drawn ready for keys" explorer_ready
# "Round" (a pad stack) and "SOIC6": the second row is the footprint.
xdotool key Down
wait_for 50 "Down selected no row of the explorer" explorer_row_selected
explorer_open_row 1
wait_for 100 "the explorer stayed" explorer_gone
wait_for 50 "the New Package dialog did not take the keyboard back" window_focused "^New Package$"

# The Footprint field as shown, and as it shows the path typed by hand: the
# two are the same pixels when the field shows the system's own path.
field_shot() {
  xdotool mousemove "$FIELDX" $((D_Y + 17)) click 1  # the Name field takes the caret away
  sleep 0.3
  shoot
  convert "$WORK/shot.png" -crop "200x16+$((FIELDX - 68))+$((FIELDY - 8))" +repage "$WORK/$1.png"
}
field_still() {
  field_shot again
  [ "$(compare -metric AE "$WORK/$1.png" "$WORK/again.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]
}
within 30 field_still browsed || true
field_shot browsed
xdotool mousemove "$FIELDX" "$FIELDY" click 1
xdotool key ctrl+a
xdotool type --delay 10 "$LIBRARY/SOIC6"
field_shot typed
shown=$(compare -metric AE "$WORK/browsed.png" "$WORK/typed.png" null: 2>&1 | cut -d' ' -f1)
if [ "${shown:-1}" = 0 ]; then
  passed "\"Browse...\" shows the footprint as $LIBRARY/SOIC6"
else
  cp "$WORK/browsed.png" "$OUT/xvfb_package_pin_map_browsed.png" 2>/dev/null
  failed "\"Browse...\" shows another path than $LIBRARY/SOIC6 ($shown pixels differ; xvfb_package_pin_map_browsed.png)"
fi
xdotool key Return
wait_for 50 "the \"New Package\" dialog stayed" no_window_named "^New Package$"
package_grid_shown 4

# ---- The pin map typed in --------------------------------------------------------------------

focus_frame
type_cell 0 0 A1
add_package_functions IN OUT
choose_function 1 O
type_cell 2 1 A
choose_function 2 I
type_cell 2 2 A
type_cell 2 3 GND 1

# ---- Saved and read back ---------------------------------------------------------------------

save_package_as "$PACKAGES" QUAD
echo "after: the package saved"
sed 's/^/  /' "$WORK/package"
rows=$(grep '^row ' "$WORK/package")
want="row 1 pin A1 function - gates - net -
row 2 pin 2 function OUT gates A net -
row 3 pin 3 function IN gates A net -
row 4 pin 4 function - gates - net GND"
if [ "$rows" = "$want" ]; then
  passed "every cell typed is kept and saved, rows from 1: A1, OUT of A, IN of A, GND"
else
  failed "the saved rows are not those typed; wanted:
$want"
fi
grep -q '^package QUAD designator U footprint .*Parts\.p3l.SOIC6' "$WORK/package" &&
  passed "the package names its footprint SOIC6 in Parts.p3l" ||
  failed "the package does not name the footprint browsed for"
exit_program
finish_checks
