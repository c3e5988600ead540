#!/bin/sh
# The "Info" pane as a designer sees it, on a private X server, by the pixels
# of screenshots. In the default arrangement the pane stands at the top of the
# right column. Before any document it shows nothing but its face; with a new
# board its headings and the cursor position are drawn in ink, and moving the
# mouse to another place on the board changes what it shows.
# The last screenshot is kept as xvfb_info_pane_check.png in OUTPUT_DIR.
#   usage: xvfb_info_pane_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_info_pane_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_info_pane_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
# The frame's client starts below its 20-pixel menu bar; the right column of
# the default arrangement starts at 512, Info on top under its 22-pixel
# caption, the bar below it near 217.
CX=$X
CY=$((Y + 20))
INFO_X=$((CX + 520))
INFO_Y=$((CY + 30))
INFO_W=200
INFO_H=170
# Ink in the pane: its pixels other than its face colour, FACE.
ink() { count_other "$INFO_X" "$INFO_Y" "$INFO_W" "$INFO_H" "$FACE"; }
# The pane's part of the last screenshot, kept under a name.
keep_pane() {
  convert "$WORK/shot.png" -crop "${INFO_W}x${INFO_H}+${INFO_X}+${INFO_Y}" +repage "$WORK/$1.png" 2>/dev/null
}

shoot
FACE=$(pixel_colour $((INFO_X + INFO_W / 2)) $((INFO_Y + INFO_H / 2)))
EMPTY=$(ink)
[ "${EMPTY:-0}" -eq 0 ] && passed "without a document the pane shows no text" ||
  failed "the pane shows ${EMPTY:-?} pixels of ink without a document (face #$FACE)"

new_board
# Two places on the board, a third of the view apart.
xdotool mousemove $((VX + VW / 3)) $((VY + VH / 3))
sleep 0.3
xdotool mousemove $((VX + VW / 3 + 5)) $((VY + VH / 3 + 5))
sleep 0.8
shoot
FIRST=$(ink)
keep_pane first
[ "${FIRST:-0}" -gt 150 ] && passed "over a board the pane draws its texts (${FIRST} pixels of ink)" ||
  failed "over a board the pane shows only ${FIRST:-0} pixels of ink"

xdotool mousemove $((VX + 2 * VW / 3)) $((VY + 2 * VH / 3))
sleep 0.3
xdotool mousemove $((VX + 2 * VW / 3 + 5)) $((VY + 2 * VH / 3 + 5))
sleep 0.8
shoot
keep_pane second
CHANGED=$(compare -metric AE "$WORK/first.png" "$WORK/second.png" null: 2>&1 | sed 's/[^0-9].*//')
[ "${CHANGED:-0}" -gt 20 ] && passed "moving the mouse over the board changes the pane (${CHANGED} pixels)" ||
  failed "the pane stayed the same when the mouse moved (${CHANGED:-0} pixels differ)"

finish_checks
