#!/bin/sh
# The 3D view on a private X server, as a user opens it: "File", "New", "New
# PCB..." and a track drawn; "Tools", "View In 3D" opens the 3D view, whose
# screenshot shows its clear colour round the board and the board's colours
# on it, and its tab beside the board's reads "New 3D View" (wider than the
# board's "New PCB"); a drag with the left button turns the board and the picture changes.
# Set Origin ("o") over a board point off the centre moves the board under
# the mouse; "Tools", "Reset Origin" puts the view's pan back, and the
# picture is the turned one again (the turn and the zoom kept).
# OSMesa (and LLVM behind it) is loaded by the 3D view, not at the start.
#   usage: xvfb_view3d_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_view3d_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_view3d_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

CLEAR=F9EFBB    # the 3D view's clear colour (0.976, 0.937, 0.733)
BARE=196106     # bare board
COPPER=29B404   # copper under resist

# The program's mapped libraries matching the pattern, one name a line.
mapped() { grep -oE "[^/ ]*($1)[^/ ]*\$" "/proc/$PROGRAM_PID/maps" | sort -u; }

frame_pixels() { count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" "$1"; }
shown_3d() {
  shoot
  [ "$(frame_pixels $CLEAR)" -gt 20000 ]
}

start_with_board_track
draw_track $((VX + VW / 2)) $((VY + VH / 4)) $((VX + VW / 2)) $((VY + 3 * VH / 4))
early=$(mapped 'libOSMesa|libLLVM|libcurl|libfreeimage')
[ -z "$early" ] || fail "loaded before their first use:" $early
passed "a board drawn with neither OSMesa, libcurl nor FreeImage loaded"

shoot
TAB_BOARD=$(tab_bar_width)
open_tools_menu
xdotool key 3
wait_for 300 "no 3D view was drawn" shown_3d
# The 3D view's tab, beside the board's ("New PCB"), reads "New 3D View": the
# tab bar grows by more than the board's tab is wide (a caption of "New" and
# one glyph would add less).
TAB_BOTH=$(tab_bar_width)
echo "tab bar: $TAB_BOARD pixels wide with the board's tab, $TAB_BOTH with the 3D view's beside it"
if [ $((${TAB_BOTH:-0} - ${TAB_BOARD:-0})) -gt "${TAB_BOARD:-0}" ]; then
  passed "the 3D view's tab takes its caption's width ($TAB_BOARD -> $TAB_BOTH pixels)"
else
  failed "the 3D view's tab is narrower than the board's: its caption is not \"New 3D View\" ($TAB_BOARD -> $TAB_BOTH pixels)"
fi
clear=$(frame_pixels $CLEAR)
bare=$(frame_pixels $BARE)
copper=$(frame_pixels $COPPER)
echo "clear $clear, bare board $bare, copper $copper pixels"
[ "$bare" -gt 500 ] || [ "$copper" -gt 200 ] || fail "no board colour in the 3D view"
passed "View In 3D showed the clear colour and the board"
[ -n "$(mapped libOSMesa)" ] || failed "the 3D view drew without OSMesa mapped"
cp "$WORK/shot.png" "$WORK/before.png"

# A drag from the middle of the view to the right and down turns the board.
CX=$((X + WIDTH / 2))
CY=$((Y + HEIGHT / 2))
xdotool mousemove "$CX" "$CY"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((CX + 15 * step)) $((CY + 10 * step))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
turned() {
  shoot
  CHANGED=$(convert "$WORK/before.png" "$WORK/shot.png" -compose difference -composite -threshold 0 \
    -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${CHANGED:-0}" -gt 2000 ]
}
if within 100 turned; then
  passed "the drag turned the board ($CHANGED pixels changed)"
else
  failed "the drag changed nothing (${CHANGED:-?} pixels)"
fi
[ "$(frame_pixels $CLEAR)" -gt 20000 ] || failed "the turned view lost its clear colour"
cp "$WORK/shot.png" "$WORK/turned.png"

# Pixels of a new screenshot that differ from a kept one: differs_from NAME.
differs_from() {
  shoot
  convert "$WORK/$1.png" "$WORK/shot.png" -compose difference -composite -threshold 0 \
    -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
picked() {
  CHANGED=$(differs_from turned)
  [ "${CHANGED:-0}" -gt 2000 ]
}
back_as_turned() {
  CHANGED=$(differs_from turned)
  [ "${CHANGED:-1}" -eq 0 ]
}
# The view (its clear colour's bounds) and in it the board (the largest
# patch of other colours; the axis indicator is smaller): "o" a quarter of
# the board's width right of its centroid.
VIEW=$(convert "$WORK/shot.png" -fill black +opaque "#$CLEAR" -fill white -opaque "#$CLEAR" -format %@ info: 2>/dev/null)
set -- $(convert "$WORK/shot.png" -crop "$VIEW" +repage -fill white +opaque "#$CLEAR" -fill black -opaque "#$CLEAR" \
  -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
  awk '$NF ~ /255,255,255|gray\(255\)|white/ && $4 > area { area = $4; split($2, g, /[x+]/); split($3, c, ","); w = g[1]
         cx = int(c[1]); cy = int(c[2]) } END { print w, cx, cy }')
[ $# -eq 3 ] || fail "no board found in the 3D view ($VIEW)"
rest=${VIEW#*+}
PICKX=$((${rest%%+*} + $2 + $1 / 4))
PICKY=$((${rest#*+} + $3))
xdotool mousemove "$PICKX" "$PICKY"
sleep 0.3
xdotool key o
if within 100 picked; then
  passed "Set Origin over a board point moved the board ($CHANGED pixels changed)"
else
  fail "Set Origin changed nothing (${CHANGED:-?} pixels)"
fi
# "Tools" by its key: the 3D view's menu bar is "File", "Tools", "Help".
xdotool keydown alt
sleep 0.2
xdotool key t
sleep 0.3
xdotool keyup alt
sleep 0.5
xdotool key r
if within 100 back_as_turned; then
  passed "Tools, Reset Origin put the board back where the turn left it"
else
  failed "Tools, Reset Origin left the board moved (${CHANGED:-?} pixels differ from the turned view)"
fi
finish_checks
