#!/bin/sh
# The whole road of a part on a private X server, each item listed by our
# reader (pl3_projectgen) before and after: the footprint and the schematic
# symbol "RES" of pl3_projectgen parts (pads "1" and "2"; pins of gate "A"
# with the functions "1", left, and "2", right); then, in the window:
#   - "File", "New", "New Schematic Package..." with two pins and "Browse..."
#     for the footprint RES: the rows take its pads 1 and 2; "Edit Function
#     Table..." adds the functions 1 and 2, and the pins are mapped crossed:
#     pin 1 serves function 2 of gate A, pin 2 function 1; "Save As" stores
#     the package "SWAP" in a library of its own, after "ONES", the same
#     package with both pins of function 1, which RES does not fit;
#   - "File", "New", "New Schematic...", "Insert", "Symbol..." puts RES
#     down; F4 over it and "Load new definition..." ONES is refused: the box
#     "Error" gives the reasons and "Packager Error" follows; F4 and "Load
#     new definition..." then package it with SWAP (a package made in its
#     editor is taken: it was stored complete);
#   - the schematic saved in a new project lists the placed part as R1 (the
#     refusal used up no designator) and its pins with the numbers the
#     package maps: 2 on the left pin, 1 on the right;
#   - a netlist written from those pin numbers (the program writes none from
#     a schematic), net IN on the left pin and OUT on the right, is imported
#     into a new board ("Nets", "Import Net"); "s", "Map..." to the footprint
#     RES and "Place" put the part down; the board saved and listed by
#     pl3_projectgen nets carries IN on pad 2 and OUT on pad 1 (its two
#     pads seen in the view once placed).
#   usage: xvfb_part_road_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_part_road_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_part_road_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_road_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
PACKAGES="$WORK/Packages.p3l"
PROJECT="$WORK/Road.p3p"
"$PROJECTGEN" parts "$LIBRARY" >/dev/null || fail "no parts library written"
echo "before: the footprint RES"
"$PROJECTGEN" pads "$LIBRARY" RES | sed 's/^/  /'
echo "before: the schematic symbol RES"
"$PROJECTGEN" pins "$LIBRARY" RES | sed 's/^/  /'

# The explorer's rows of the parts library (pick_from, xvfb_support.sh), from
# 0: CAP symbol, CAP package, CAP footprint, RES symbol, RES package, RES
# footprint.

start_xvfb
start_program

# ---- The package ------------------------------------------------------------------------------

focus_frame
new_from_file_menu a
wait_for 50 "no \"New Package\" dialog" window_focused "^New Package$"
DIALOG=$(xdotool search --name "^New Package$" | head -n 1)
xdotool type --delay 10 SWAP
xdotool key Tab
xdotool type --delay 10 10k
xdotool key Tab
xdotool type --delay 10 R
xdotool key Tab
xdotool type --delay 10 2
eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
xdotool mousemove $((D_X + 388)) $((D_Y + 121)) click 1  # "Browse..."
pick_from "$LIBRARY" 5 || fail "\"Browse...\" offered no footprint to choose"
wait_for 50 "the New Package dialog did not take the keyboard back" window_focused "^New Package$"
# Enter on "Browse..." would browse again: the Name field takes the keyboard.
xdotool mousemove $((D_X + 230)) $((D_Y + 17)) click 1
sleep 0.3  # the field takes the caret
xdotool key Return
wait_for 50 "the \"New Package\" dialog stayed" no_window_named "^New Package$"
package_grid_shown 2
focus_frame
add_package_functions 1 2
# First both pins of function 1, stored as "ONES": RES (functions 1 and 2)
# does not fit it.
choose_function 0 1
type_cell 2 0 A
choose_function 1 1
type_cell 2 1 A
save_package_as "$PACKAGES" ONES
[ "$(grep '^row ' "$WORK/package")" = "row 1 pin 1 function 1 gates A net -
row 2 pin 2 function 1 gates A net -" ] || fail "the package ONES does not map both pins to function 1"
choose_function 0 2
save_package_as "$PACKAGES" SWAP
echo "after: the package SWAP"
sed 's/^/  /' "$WORK/package"
[ "$(grep '^row ' "$WORK/package")" = "row 1 pin 1 function 2 gates A net -
row 2 pin 2 function 1 gates A net -" ] || fail "the package does not map pin 1 to function 2 and pin 2 to function 1"
passed "the package SWAP maps pin 1 to function 2 and pin 2 to function 1 of gate A"

# ---- The part in a schematic ------------------------------------------------------------------

new_from_file_menu s document
sleep 1.5  # the schematic window opens
find_view
# The "1/20" inch row of the Grids pane gives the page its grid and the view
# the keys; "u" three times over the view zooms out, as the README's first
# design begins.
xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
sleep 0.5  # the grid is taken
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
for n in 1 2 3; do
  xdotool key u
  sleep 0.3  # the view redraws at each step
done
choose_from_menu 212 Insert s
pick_from "$LIBRARY" 3 || fail "\"Symbol...\" offered no library to choose from"
sleep 0.5  # the part comes onto the mouse
focus_frame
click_at $((VX + VW / 3)) $((VY + VH / 3))
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5  # the view repaints with the mouse off it
shoot
# The red squares of the part's loose pin ends: "x y" each.
loose_ends >"$WORK/ends"
set -- $(cat "$WORK/ends")
[ $# -eq 4 ] || fail "the placed resistor shows $(($# / 2)) pin ends, not 2"
BODYX=$((($1 + $3) / 2)) BODYY=$(($2 - 2))
# F4 over the part and "Load new definition...", the package of the
# library's row given: load_package_for_part ROW.
load_package_for_part() {
  focus_frame
  xdotool mousemove "$BODYX" "$BODYY"
  sleep 0.4  # the view follows the mouse
  xdotool key F4
  wait_for 50 "F4 over the part opened no pop-up" popup_below "$BODYX" "$BODYY"
  xdotool key Down Down Down
  sleep 0.3
  xdotool key Return
  pick_from "$PACKAGES" "$1" || fail "\"Load new definition...\" offered no library"
}
# The library's rows: ONES, SWAP. ONES is refused: the box "Error" gives
# the reasons, "Packager Error" follows it.
load_package_for_part 0
if poll_for 100 window_named "^Error$"; then
  passed "\"Load new definition...\" ONES is refused with its reasons in the box \"Error\""
  answer_box "$(xdotool search --name "^Error$" | head -n 1)" Return || fail "the box \"Error\" stayed"
else
  failed "ONES, which RES does not fit, showed no box \"Error\" with the reasons"
fi
if poll_for 100 window_named "^Packager Error$"; then
  answer_box "$(xdotool search --name "^Packager Error$" | head -n 1)" Return || fail "the box \"Packager Error\" stayed"
else
  failed "the refusal of ONES showed no \"Packager Error\" after its reasons"
fi
load_package_for_part 1
sleep 0.5
if window_named "^Package Symbol$"; then
  fail "\"Load new definition...\" refused the package made in its editor"
fi
passed "F4 and \"Load new definition...\" packaged RES with SWAP"

open_save_dialog
xdotool type --delay 10 "$PROJECT"
xdotool key Return
wait_for 50 "no name asked for the schematic" window_focused "^Save Schematic As$"
xdotool key ctrl+a
xdotool type --delay 10 Circuit
xdotool key Return
wait_for 50 "the name dialog stayed" window_gone "^Save Schematic As$"
wait_for 50 "no project written" test -s "$PROJECT"
sleep 0.5  # the project is closed after its item is written
"$PROJECTGEN" listing "$PROJECT" Circuit >"$WORK/listing" || fail "the saved schematic could not be read"
echo "after: the schematic"
sed 's/^/  /' "$WORK/listing"
# The placed part's pins, left to right: their numbers.
numbers=$(awk '$1 == "pin" { print $4, $3 }' "$WORK/listing" | sort -n | awk '{ printf "%s ", $2 }')
if [ "$numbers" = "2 1 " ]; then
  passed "the placed part's pins carry the numbers mapped: 2 on the left pin (function 1), 1 on the right"
else
  failed "the placed part's pins read \"$numbers\" left to right, not \"2 1 \""
fi
designator=$(awk '$1 == "symbol" { print $2 }' "$WORK/listing")
if [ "$designator" = R1 ]; then
  passed "the refusal of ONES used up no designator: the part packaged after it is R1"
else
  failed "the part packaged after the refusal of ONES is \"$designator\", not R1"
fi

# ---- The part on a board ----------------------------------------------------------------------
# The program writes no netlist file from a schematic: the netlist is
# written from the saved schematic's pin numbers, in the Tango form, as the
# designer's netlister would: net IN on the left pin (function 1), OUT on
# the right (function 2), the part named by its footprint RES.
set -- $(awk '$1 == "pin" { print $4, $2, $3 }' "$WORK/listing" | sort -n | awk '{ printf "%s %s ", $2, $3 }')
[ $# -eq 4 ] || fail "the saved schematic lists $(($# / 2)) pins, not 2"
PART=$1 LEFT=$2 RIGHT=$4
NETLIST="$WORK/Road.net"
printf 'Tango netlist\n[\n%s\nRES\n10k\n]\n(\nIN\n%s-%s\n)\n(\nOUT\n%s-%s\n)\n' \
  "$PART" "$PART" "$LEFT" "$PART" "$RIGHT" >"$NETLIST"
echo "the netlist of the schematic:"
sed 's/^/  /' "$NETLIST"

new_from_file_menu p document
wait_for 50 "no \"Create New PCB\" dialog" window_named "^Create New PCB$"
xdotool key Return
wait_for 50 "the \"Create New PCB\" dialog stayed" window_gone "^Create New PCB$"
sleep 0.5  # the board window opens
find_view
import_net_from_menu "$NETLIST"
find_dialog "^Net Import Progress$"
# Enter presses its Close; the log is hidden, not destroyed.
xdotool key Return
log_hidden() { ! xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
wait_for 100 "the import log stayed" log_hidden
# "s" over the board: "Insert Symbol" lists the netlist's part; "Map..."
# gives it the library's footprint RES, "Place" puts it on the mouse and a
# click down.
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool key s
find_dialog "^Insert Symbol$"
xdotool mousemove $((D_X + 24)) $((D_Y + 61)) click 1
sleep 0.3  # the row is selected
xdotool mousemove $((D_X + 51)) $((D_Y + 235)) click 1
pick_from "$LIBRARY" 5 || fail "\"Map...\" offered no library"
sleep 0.4  # the mapping is taken
xdotool mousemove $((D_X + 313)) $((D_Y + 274)) click 1
wait_for 50 "\"Place\" left \"Insert Symbol\" open" window_gone "^Insert Symbol$"
focus_frame
click_at $((VX + VW / 2)) $((VY + VH / 2))
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5  # the view repaints with the mouse off it
shoot
# The placed part's pads: blobs in the through pads' colour.
convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#7F007F" \
  -fill white -opaque "#7F007F" -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
  awk '$NF ~ /255,255,255|gray\(255\)|white/ { split($2, g, /[x+]/); if (g[1] >= 3 && g[2] >= 3) print $2 }' >"$WORK/pads"
cat "$WORK/pads"
[ "$(wc -l <"$WORK/pads")" -eq 2 ] && passed "the part is placed on the board: two pads in the view" ||
  failed "the board shows $(wc -l <"$WORK/pads") pads, not two"
save_board_as "$WORK/Board.p3p" Main
sleep 0.5  # the project is closed after its item is written
"$PROJECTGEN" nets "$WORK/Board.p3p" Main >"$WORK/nets" || fail "the saved board's nets could not be read"
echo "after: the board's nets"
sed 's/^/  /' "$WORK/nets"
# The package maps function 1 (the left pin, net IN) to pin 2 on pad 2 and
# function 2 (OUT) to pin 1 on pad 1.
pads=$(awk '$1 == "pad" { print $3, $4 }' "$WORK/nets" | sort | tr '\n' ' ')
if [ "$pads" = "1 OUT 2 IN " ]; then
  passed "on the board the mapped pads carry the schematic's nets: IN (function 1) on pad 2, OUT on pad 1"
else
  failed "on the board the pads carry \"$pads\", not \"1 OUT 2 IN \""
fi
exit_without_saving
finish_checks
