#!/bin/sh
# A Lua script run from the "Bill Of Materials" submenu of a new board, as a
# designer does it, checked on a private X server by the pixels of
# screenshots. The script sits in the "Scripts\bom" folder of an install
# folder of the check's own (the registry's InstallPath); it prints one long
# line. The board's log pane (the "Diagram Console") shows no text before the
# run and the printed line after it. The same entry run again, its script
# now ending with error({}), an error whose value has no text, adds the
# script's error line to the pane.
#   usage: xvfb_script_console_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_script_console_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_script_console_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

mkdir -p "$WORK/install/Scripts/bom"
printf 'print("The script ran: ", 1 + 1, " ", true)\nprint("and printed a second line to the console")\n' \
  >"$WORK/install/Scripts/bom/console check.lua"

start_xvfb
use_install_folder "$WORK/install"

start_program
new_board
# The consoles stand below the documents; the board's log pane is the
# "Diagram Console", the second tab of their group (tabs along 537 of the
# client). Its lines start below the caption, "Diagram started." first;
# the part watched is the white below that line.
CX=$X
CY=$((Y + 20))
LOG_X=$((CX + 210))
LOG_Y=$((CY + 430))
LOG_W=290
LOG_H=55
TAB_X=$((CX + 340))
TAB_Y=$((CY + 517))
xdotool mousemove "$TAB_X" "$TAB_Y" click 1
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/before.png"
FACE=$(pixel_colour $((LOG_X + LOG_W - 5)) $((LOG_Y + LOG_H - 5)))
BEFORE=$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")
echo "log pane face #$FACE, $BEFORE pixels of ink before the run"

# File, Export, Bill Of Materials, the script's entry.
run_first_bom_script
ran() {
  shoot
  [ "$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")" -gt $((BEFORE + 300)) ]
}
if within 100 ran; then
  passed "the script's printed lines show in the board's log pane"
else
  failed "no new text in the board's log pane after the script ran"
fi

# The entry again, the script now raising an error whose value is a table.
shoot
BEFORE=$(count_other "$LOG_X" "$LOG_Y" "$LOG_W" "$LOG_H" "$FACE")
printf 'error({})\n' >"$WORK/install/Scripts/bom/console check.lua"
run_first_bom_script
if within 100 ran; then
  passed "error({}) leaves its error line in the board's log pane"
else
  failed "no error line in the board's log pane after error({})"
fi
finish_checks
