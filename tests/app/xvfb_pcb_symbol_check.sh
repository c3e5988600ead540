#!/bin/sh
# A PCB symbol as a designer starts one, checked on a private X server by the
# pixels of screenshots: "File", "New", "New PCB Symbol..." and the "Create
# New PCB Symbol" dialog open an empty symbol window; "Insert" (Alt+I),
# "Straight Line" and two clicks across the view draw a line there; the
# cross-hair goes when the mouse leaves the view, after a wheel zoom too.
#   usage: xvfb_pcb_symbol_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pcb_symbol_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_pcb_symbol_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
new_empty_pcb_symbol

# Insert, Straight Line, two clicks across the middle of the view.
draw_line_across_symbol
cp "$WORK/shot.png" "$WORK/line.png"
echo "passed: Insert, Straight Line and two clicks drew a line in the symbol ($DRAWN pixels)"
check_crosshair_leaves $((VX + 70)) $((VY + 50))
check_crosshair_leaves_after_wheel $((VX + VW / 2)) $((VY + VH / 2))

cp "$WORK/line.png" "$WORK/shot.png"
finish_checks
