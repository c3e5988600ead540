#!/bin/sh
# A netlist imported into a new board through a plug-in, as a designer does
# it, checked on a private X server by the pixels of a screenshot. The test
# plug-in (a "*.plx" built from tests/pcb/test_netlist_plugin.cpp) sits in the
# "Plugins" folder of an install folder of the check's own, named by the
# registry's InstallPath. On a new board "Nets", "Import Net" lists the
# plug-in; its open dialog takes the netlist's path, and the "Net Import
# Progress" dialog shows the plug-in's warning (its navy tag colour) and
# "Net List imported ok." (its green one). Closed by Escape in its list (as
# Close closes it), the Diagram Console shows
# the import's lines; the one naming the netlist's long path runs past the
# console's edge, and its bar scrolls the lines sideways.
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

# A folder name long enough that the console's line naming the file runs past its edge.
LONG="$WORK/a_folder_whose_name_is_long_enough_to_run_past_the_console_edge"
mkdir -p "$LONG"
NETLIST="$LONG/board.net"
printf 'C R1|res|10k\nC R2|res|22k\nN SIG|R1.1 R2.2\nM 3|R2 has no footprint yet|0|~|~\n' >"$NETLIST"

start_xvfb
install_plugin "$PLUGIN"

start_program
new_board
shoot
import_net_from_menu "$NETLIST"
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

# ---- The Diagram Console scrolled sideways ----------------------------------------------------
# Below the board view (the frame's default panes): the lines "Diagram
# started.", the long "Netlist imported from file ...", the plug-in's "R2 has
# no footprint yet" and "Net List imported ok.", each after a 16-pixel icon
# (the warnings' amber); the side bar under them.
# Escape, with the list holding the keyboard after a click on it, closes the
# dialog as Close does; it is kept, hidden, for the next import.
progress_shown() { xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
progress_hidden() { ! progress_shown; }
xdotool mousemove $((LX + 20)) $((LY + 60)) click 1
sleep 0.3  # a hand's pace: the click, then the key
xdotool key Escape
if within 50 progress_hidden; then
  passed "Escape in the import log's list closed it"
else
  failed "Escape in the import log's list left it open"
  xdotool mousemove $((D_X + D_WIDTH / 2)) $((D_Y + D_HEIGHT - 21)) click 1
  wait_for 100 "the progress dialog stayed open after Close" progress_hidden
fi
sleep 0.5
CX=$((X + 201)) CY=$((Y + 431)) CW=300
AMBER=E8B020
row_ink() { count_other "$CX" $((CY + 16 * $1 + 2)) "$CW" 12 FFFFFF E8E8D0 "$AMBER"; }
shoot
icons=$(count_colour "$CX" "$CY" 20 64 "$AMBER")
short=$(row_ink 2)
echo "before: $icons amber icon pixels, $short pixels of \"R2 has no footprint yet\""
[ "${icons:-0}" -gt 300 ] && [ "${short:-0}" -gt 40 ] && passed "the console lists the import's lines with their icons" ||
  failed "the console's lines are not where they should be ($icons icon pixels, $short text pixels)"
# A press on the bar's trough right of its thumb moves the lines a page left.
xdotool mousemove $((CX + 230)) $((Y + 518)) click 1
sleep 0.5
shoot
icons=$(count_colour "$CX" "$CY" 20 64 "$AMBER")
short=$(row_ink 2)
long=$(row_ink 1)
echo "after: $icons icon pixels, $short pixels of the short line, $long of the long one"
[ "${icons:-1}" -eq 0 ] && [ "${short:-1}" -lt 5 ] && [ "${long:-0}" -gt 40 ] &&
  passed "scrolled sideways, the long line's end shows where the short lines have ended" ||
  failed "the console did not scroll sideways ($icons icon pixels, short line $short, long line $long)"
cp "$WORK/shot.png" "$OUT/xvfb_netlist_import_console.png" 2>/dev/null
finish_checks
