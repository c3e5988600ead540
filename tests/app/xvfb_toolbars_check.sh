#!/bin/sh
# The toolbars as a designer sees them, on a private X server. At a first
# start the ten bars float over the frame; "Navigation" is dragged by its
# caption to the top of the frame's client area and docks there in a new
# strip, the frame's panes moving down; after "File", "Exit" and a second
# start it is docked there again, read back from "Toolbars.CFG". A third
# start reads a "Toolbars.CFG" whose positions are at the ends of the number
# range: the bars come within the screen.
#   usage: xvfb_toolbars_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_toolbars_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_toolbars_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

navigation_floats() { window_named "^Navigation$"; }
navigation_docked() { ! navigation_floats; }

# The toolbar background (UI colour 15) along the top strip where the bar
# was dropped: 240 pixels of the row 3 below the client area's top.
strip_pixels() {
  shoot
  count_colour $((X + 260)) $((Y + 20 + 3)) 240 1 "$1"
}

start_xvfb
start_program
wait_for 100 "no floating Navigation bar at the first start" navigation_floats
for name in Standard Primatives Planes "PCB Tools" Grids Find "Schematic Objects" "Schematic Navigation" "Symbol Tools"; do
  window_named "^$name\$" || fail "no floating \"$name\" bar at the first start"
done
passed "the ten bars float at the first start"
shoot
BAR=$(xdotool search --name "^Navigation$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$BAR" | sed 's/^/BAR_/')"
echo "Navigation at $BAR_X,$BAR_Y (${BAR_WIDTH}x$BAR_HEIGHT); frame at $X,$Y (${WIDTH}x$HEIGHT)"
# The frame's client area starts below its menu bar, 20 pixels down.
TOPX=$((X + 300)) TOPY=$((Y + 20 + 8))
xdotool mousemove $((BAR_X + 40)) $((BAR_Y + 8)) mousedown 1
sleep 0.2
xdotool mousemove $((BAR_X + 80)) $((BAR_Y + 60))
sleep 0.2
xdotool mousemove "$TOPX" "$TOPY"
sleep 0.3
xdotool mousemove "$TOPX" $((TOPY + 1))
sleep 0.3
xdotool mouseup 1
wait_for 50 "Navigation still floats after the drop on the top edge" navigation_docked
sleep 0.5
shoot
# The bar starts where the pointer was less the grab point: its background
# just inside its start, the strip's own face at the strip's start.
BACK=$(pixel_colour $((TOPX - 40 + 1)) $((Y + 20 + 3)))
FACE=$(pixel_colour $((X + 2)) $((Y + 20 + 3)))
[ -n "$BACK" ] && [ "$BACK" != "$FACE" ] || fail "no bar at the top strip's drop point (#$BACK, the strip #$FACE)"
drawn=$(strip_pixels "$BACK")
[ "${drawn:-0}" -ge 100 ] || fail "the top strip shows $drawn pixels of the bar's background #$BACK"
passed "Navigation docked in the top strip ($drawn pixels of #$BACK along it)"
cp "$WORK/shot.png" "$WORK/docked.png"

open_file_menu
xdotool key x
wait_for_exit
[ -s "$WORK/config/Pelmora3/Toolbars.CFG" ] || [ -n "$(find "$WORK/config" -name Toolbars.CFG -size +3c)" ] ||
  fail "no Toolbars.CFG was written"
passed "Toolbars.CFG written at exit"

start_program
sleep 1
window_named "^Standard$" || fail "the Standard bar no longer floats after the restart"
navigation_docked || fail "Navigation floats again after the restart"
drawn=$(strip_pixels "$BACK")
[ "${drawn:-0}" -ge 100 ] || fail "after the restart the top strip shows $drawn pixels of #$BACK"
passed "after the restart Navigation is docked in the top strip again"

# The file's numbers as four little-endian bytes each.
le32() {
  v=$(($1 & 0xFFFFFFFF))
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))"
}
open_file_menu
xdotool key x
wait_for_exit
CFG=$(find "$WORK/config" -name Toolbars.CFG | head -n 1)
# Two records (id, placement, top or row, left or offset, reserved):
# "Standard" floating past the screen's far corner, "Navigation" docked in
# the top strip's first row at the largest offset.
{
  le32 2
  le32 0; le32 16; le32 2147483647; le32 2147483647; le32 0
  le32 4; le32 4; le32 1; le32 2147483647; le32 0
} >"$CFG"
start_program
sleep 1
shoot
SCREEN_W=$(xdotool getdisplaygeometry | cut -d' ' -f1) SCREEN_H=$(xdotool getdisplaygeometry | cut -d' ' -f2)
window_named "^Standard$" || fail "the Standard bar does not float after reading extreme positions"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^Standard$" | head -n 1)" | sed 's/^/STD_/')"
echo "Standard at $STD_X,$STD_Y (${STD_WIDTH}x$STD_HEIGHT) on a ${SCREEN_W}x$SCREEN_H screen"
[ "$STD_X" -ge 0 ] && [ "$STD_Y" -ge 0 ] && [ $((STD_X + STD_WIDTH)) -le "$SCREEN_W" ] &&
  [ $((STD_Y + STD_HEIGHT)) -le "$SCREEN_H" ] || fail "the Standard bar is not within the screen"
navigation_docked || fail "Navigation floats after reading a docked position at the largest offset"
passed "bars read at positions at the ends of the number range are within the screen"
open_file_menu
xdotool key x
wait_for_exit
finish_checks
