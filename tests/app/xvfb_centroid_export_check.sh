#!/bin/sh
# The centroid export plug-in's options dialog on a private X server, shown
# by a stand-in host (centroid_export_driver.cpp, nothing in the program
# calls an export): "Output Generic Centroid Data" is drawn with its face;
# "Imperial" and "Anticlockwise Coordinates" clicked and "OK" pressed as a
# user does, the two files carry the chosen units and rotation sense.
#   usage: xvfb_centroid_export_check.sh PL3 DRIVER TORVEX_PLX [RELEASE_PL3] [OUTPUT_DIR]
# The program itself is not started. Exit 0 passed, 1 failed, 77 skipped
# (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_centroid_export_check.sh PL3 DRIVER TORVEX_PLX [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
DRIVER=${2:?$USAGE}
PLUGIN=${3:?$USAGE}
OUT=${5:-.}
SHOT=xvfb_centroid_export_check.png
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
"$DRIVER" "$PLUGIN" "$WORK/board.pcb" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
find_dialog "^Output Generic Centroid Data$"
shoot
check_dialog_drawn 200
cp "$WORK/shot.png" "$OUT/xvfb_centroid_export_dialog.png" 2>/dev/null
# The template is 191 by 74 dialog units: "Imperial" at (14..114, 33..43),
# "Anticlockwise Coordinates" at (7..127, 56..66), "OK" at (134..184, 7..21).
unit_x() { echo $((D_X + $1 * D_WIDTH / 191)); }
unit_y() { echo $((D_Y + $1 * D_HEIGHT / 74)); }
xdotool mousemove "$(unit_x 20)" "$(unit_y 38)" click 1
sleep 0.3
xdotool mousemove "$(unit_x 12)" "$(unit_y 61)" click 1
sleep 0.3
shoot
cp "$WORK/shot.png" "$OUT/xvfb_centroid_export_chosen.png" 2>/dev/null
xdotool mousemove "$(unit_x 159)" "$(unit_y 14)" click 1
if within 50 program_ended; then passed "OK closed the dialog"; else failed "the dialog stayed open after OK"; fi
cat "$WORK/program.out"
grep -q "^result 0$" "$WORK/program.out" && passed "the export ended with 0" || failed "the export's result was not 0"
top=$(cat "$WORK/board_top.pck" 2>/dev/null)
bottom=$(cat "$WORK/board_bottom.pck" 2>/dev/null)
echo "top: $top"
echo "bottom: $bottom"
# 25.4 mm is 1 inch, -12.7 mm half an inch; 9000 anticlockwise is 27000.
case "$top" in
  "R1                  X00010000           Y-00005000          R27000	AXIAL	10k"*)
    passed "the top file holds R1 in inches, anticlockwise" ;;
  *) failed "the top file does not hold the imperial, anticlockwise line" ;;
esac
case "$bottom" in
  "C1                  X00000000           Y00000000           R00000	0805	100nF"*) passed "the bottom file holds C1" ;;
  *) failed "the bottom file does not hold C1" ;;
esac
finish_checks
