#!/bin/sh
# A netlist imported into a new board through a plug-in, as a designer does
# it, checked on a private X server by the pixels of a screenshot. The test
# plug-in (a "*.plx" built from tests/pcb/test_netlist_plugin.cpp) sits in the
# "Plugins" folder of an install folder of the check's own, named by the
# registry's InstallPath. On a new board "Nets", "Import Net" lists the
# plug-in; its open dialog takes the netlist's path, and the "Net Import
# Progress" dialog shows the plug-in's warning (its navy tag colour) and
# "Net List imported ok." (its green one).
#   usage: xvfb_netlist_import_check.sh PL3 PLUGIN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_netlist_import_check.sh PL3 PLUGIN [RELEASE_PL3] [OUTPUT_DIR]}
PLUGIN=${2:?usage: xvfb_netlist_import_check.sh PL3 PLUGIN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_netlist_import_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

mkdir -p "$WORK/install/Plugins"
cp "$PLUGIN" "$WORK/install/Plugins/" || fail "the test plug-in could not be installed"
NETLIST="$WORK/board.net"
printf 'C R1|res|10k\nC R2|res|22k\nN SIG|R1.1 R2.2\nM 3|R2 has no footprint yet|0|~|~\n' >"$NETLIST"

start_xvfb
# The user's registry as a first start copies it, with the check's install folder.
use_install_folder "$WORK/install"

start_program
new_board
shoot
# Nets, Import Net, the plug-in's item.
NETS=$((X + 403))
xdotool mousemove "$NETS" $((Y + 9)) click 1
wait_for 150 "the Nets menu did not open" menu_shown "$NETS"
xdotool key i
sleep 0.5
xdotool key Return
wait_for 100 "no open dialog for the netlist" window_named "^Open$"
xdotool type --delay 10 "$NETLIST"
xdotool key Return
wait_for 150 "no Net Import Progress dialog" window_named "^Net Import Progress$"
sleep 1
shoot
DIALOG=$(xdotool search --name "^Net Import Progress$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
echo "dialog ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y"
# The list (inset from the dialog's edge) holds one line per row, the first
# at its top. The first: the plug-in's warning in navy (0x800000 as the tag
# colour), drawn with smoothed edges, so colours near it count.
LX=$((D_X + 14)) LY=$((D_Y + 12)) LW=$((D_WIDTH - 40))
navy=$(convert "$WORK/shot.png" -crop "${LW}x12+${LX}+${LY}" +repage -fuzz 25% -fill black +opaque "#000080" \
  -fill white -opaque "#000080" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
echo "first row: $navy navy pixels"
[ "${navy:-0}" -gt 60 ] && passed "the plug-in's warning is listed in navy ($navy pixels)" ||
  failed "no warning line at the top of the import log"
# The second, "Net List imported ok.", is the selected line: a band of the
# selection colour across the list with white text in it.
ROW=$((LY + 16))
SELECTION=$(pixel_colour $((LX + LW - 10)) "$ROW")
band=$(count_colour "$LX" "$ROW" "$LW" 1 "$SELECTION")
white=$(count_colour "$LX" $((ROW - 5)) 120 11 FFFFFF)
echo "second row at y $ROW: #$SELECTION over $band of $LW pixels, $white white text pixels"
[ "$SELECTION" != FFFFFF ] && [ "${band:-0}" -gt $((LW * 2 / 3)) ] && [ "${white:-0}" -gt 40 ] &&
  passed "\"Net List imported ok.\" follows, selected (#$SELECTION)" || failed "no selected success line below the warning"
# Below them the list is empty.
empty=$(count_colour "$LX" $((LY + 40)) "$LW" 60 FFFFFF)
[ "${empty:-0}" -ge $((LW * 60 * 95 / 100)) ] && passed "nothing else is listed" || failed "more lines than expected ($empty white)"
finish_checks
