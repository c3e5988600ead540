#!/bin/sh
# An earlier-generation board imported on a private X server: the ".PCB" file
# is laid out by our writer (legacy_pl2_file_writer: a frame of thick top
# tracks 4 by 2 inches with a via at each corner and two components); "File",
# "Open General..." takes its path in the real open dialog, "Import PL2 PCB"
# is answered "With Symbol Flags", and the new board window shows the frame's
# pixels, fitted to the view, with the flags' labels beside; the default
# answer, "With Generated PL3 Symbols", imports it again into a second
# window. Cancel in the same dialog opens no window.
# The last screenshot is kept as xvfb_pl2_import_check.png in OUTPUT_DIR.
#   usage: xvfb_pl2_import_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pl2_import_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]}
WRITER=${2:?usage: xvfb_pl2_import_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_pl2_import_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

BOARD="$WORK/Old Board.PCB"
"$WRITER" "$BOARD" || fail "the earlier-generation board could not be written"

start_xvfb
start_program

open_pl2_board "$BOARD"
shoot
xdotool key Escape
wait_for 50 "Cancel left the Import PL2 PCB dialog up" no_window_named "^Import PL2 PCB$"
sleep 0.5
view_shown && fail "Cancel in Import PL2 PCB opened a board window"
echo "passed: a .PCB file asked Import PL2 PCB, and Cancel opened no window"

open_pl2_board "$BOARD"
# The radio buttons are one group: Down twice moves to "With Symbol Flags".
xdotool key Down Down
sleep 0.2
xdotool key Return
wait_for 100 "the import opened no board window" view_shown
sleep 1
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
find_view
set -- $(view_colour) 0
colour=$1
drawn=$2
[ "$drawn" -gt 1500 ] || fail "the imported board shows no tracks ($* in the view)"
echo "passed: With Symbol Flags imported the board, its tracks drawn (#$colour, $drawn pixels)"

# The frame of tracks is fitted to the view: its pixels reach across most of
# the view's width.
convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#$colour" \
  -fill white -opaque "#$colour" -trim info:- 2>/dev/null >"$WORK/trim"
wide=$(sed -n 's/.* \([0-9]*\)x\([0-9]*\) .*/\1/p' "$WORK/trim" | head -n 1)
[ "${wide:-0}" -gt $((VW / 3)) ] || fail "the imported tracks are not fitted to the view ($(cat "$WORK/trim"))"
echo "passed: the imported tracks span ${wide} of the view's ${VW} pixels"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null

# The same file again with the default answer, "With Generated PL3 Symbols":
# a second board window showing the same tracks.
open_pl2_board "$BOARD" document
xdotool key Return
sleep 2
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
find_view
[ "$(count_colour "$VX" "$VY" "$VW" "$VH" "$colour")" -gt 1500 ] || fail "the board imported with generated symbols shows no tracks"
echo "passed: With Generated PL3 Symbols imported the board into a second window, its tracks drawn"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null

end_by_sigterm "with the imported board open"
finish_checks
