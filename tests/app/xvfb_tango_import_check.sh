#!/bin/sh
# A Tango netlist imported into a new board through the real Tango plug-in,
# as a designer does it, checked on a private X server by the pixels of a
# screenshot. The plug-in ("tango.plx", of the same build as the program it
# is loaded into) sits in the "Plugins" folder of an install folder of the
# check's own, named by the registry's InstallPath. On a new board "Nets",
# "Import Net" lists "Tango..."; its open dialog takes the netlist's path; the
# "Net Import Progress" dialog then shows "Net List imported ok." selected as
# its only line (no warning: the netlist's "M1-D" nodes read as nodes). A
# second import of a netlist with a stray line shows the parse error in the error colour.
#   usage: xvfb_tango_import_check.sh PL3 TANGO_PLX [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used, with the release build's plug-in, when both
# have been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_tango_import_check.sh PL3 TANGO_PLX [RELEASE_PL3] [OUTPUT_DIR]}
PLUGIN=${2:?usage: xvfb_tango_import_check.sh PL3 TANGO_PLX [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_tango_import_check.png
RELEASE_PLUGIN=$(dirname "${RELEASE:-.}")/../plugins/tango.plx
if [ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && [ -f "$RELEASE_PLUGIN" ]; then
  PL3=$RELEASE
  PLUGIN=$RELEASE_PLUGIN
fi
. "$(dirname "$0")/xvfb_support.sh"

GOOD="$WORK/good.net"
printf 'Tango netlist\n[\nM1\nTO92\nPMOS\n]\n[\nR1\nAXIAL\n10k\n]\n(\nLVH\nM1-D\nR1-2\n)\n' >"$GOOD"
BAD="$WORK/bad.net"
printf '[\nR1\nAXIAL\n10k\n]\n(\nN\nR1,1\nstray\n)\n' >"$BAD"

start_xvfb
install_plugin "$PLUGIN"

start_program
new_board

# The progress dialog is kept between imports, hidden when closed.
progress_shown() { xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
progress_hidden() { ! progress_shown; }

# Nets, Import Net, "Tango...", the netlist's path.
import_netlist() {
  import_net_from_menu "$1"
  wait_for 150 "no Net Import Progress dialog" progress_shown
  sleep 1
  shoot
  DIALOG=$(xdotool search --onlyvisible --name "^Net Import Progress$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
  echo "dialog ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y"
  LX=$((D_X + 14)) LY=$((D_Y + 12)) LW=$((D_WIDTH - 40))
}

import_netlist "$GOOD"
# The first row is the selected success line: a band of the selection colour
# across the list with light text in it (smoothed edges: near-white counts).
ROW=$((LY + 1))
SELECTION=$(pixel_colour $((LX + LW - 10)) "$ROW")
band=$(count_colour "$LX" "$ROW" "$LW" 1 "$SELECTION")
white=$(convert "$WORK/shot.png" -crop "120x11+${LX}+${LY}" +repage -fuzz 30% -fill black +opaque "#FFFFFF" \
  -fill white -opaque "#FFFFFF" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
echo "first row at y $ROW: #$SELECTION over $band of $LW pixels, $white white text pixels"
[ "$SELECTION" != FFFFFF ] && [ "${band:-0}" -gt $((LW * 2 / 3)) ] && [ "${white:-0}" -gt 40 ] &&
  passed "\"Net List imported ok.\" is the first line, selected (#$SELECTION)" || failed "no selected success line at the top"
empty=$(count_colour "$LX" $((LY + 24)) "$LW" 60 FFFFFF)
[ "${empty:-0}" -ge $((LW * 60 * 95 / 100)) ] && passed "no warning or error is listed" || failed "more lines than expected ($empty white)"
cp "$WORK/shot.png" "$OUT/xvfb_tango_import_first.png" 2>/dev/null
xdotool mousemove $((D_X + D_WIDTH / 2)) $((D_Y + D_HEIGHT - 21)) click 1
wait_for 100 "the progress dialog stayed open" progress_hidden

import_netlist "$BAD"
# The parse error first, in the error colour (0x80 as the tag colour:
# maroon), above the selected fatal line.
red=$(convert "$WORK/shot.png" -crop "${LW}x12+${LX}+${LY}" +repage -fuzz 25% -fill black +opaque "#800000" \
  -fill white -opaque "#800000" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
echo "maroon pixels in the first row: $red"
[ "${red:-0}" -gt 60 ] && passed "the parse error is listed in the error colour ($red pixels)" || failed "no parse error line"
finish_checks
