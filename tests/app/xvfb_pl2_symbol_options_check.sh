#!/bin/sh
# "Import PL2 Symbol" on a private X server: an earlier-generation ".PCB"
# whose definition "MIX" has an outline, one through pad and two surface pads
# (legacy_pl2_file_writer PATH mixed) is opened through "Open General..." and
# imported "With Generated PL3 Symbols"; the definition asks how to take it.
# Its preview shows the outline in yellow and the pads in colour on black;
# OK keeps the proposal (surface-mount, through pads as discrete vias), which
# the import remembers in the install folder's "PL2 Import Settings.txt"
# ("MIX", the key, 9), and the board window opens.
#   usage: xvfb_pl2_symbol_options_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pl2_symbol_options_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]}
WRITER=${2:?usage: xvfb_pl2_symbol_options_check.sh PL3 WRITER [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_pl2_symbol_options_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

BOARD="$WORK/Mixed Board.PCB"
"$WRITER" "$BOARD" mixed || fail "the earlier-generation board could not be written"

start_xvfb
mkdir -p "$WORK/install"
use_install_folder "$WORK/install"
start_program

open_pl2_board "$BOARD"
# The default answer: "With Generated PL3 Symbols".
xdotool key Return
find_dialog "^Import PL2 Symbol$"
echo "passed: the definition with through and surface pads asked \"Import PL2 Symbol\""
shoot

# The preview: the outline's yellow and the pads' colours, inside the dialog.
yellow=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" FFFF00)
[ "${yellow:-0}" -gt 100 ] || failed "the preview shows no yellow outline ($yellow pixels)"
[ "${yellow:-0}" -gt 100 ] && passed "the preview draws the outline in yellow ($yellow pixels)"
pads=$(convert "$WORK/shot.png" -crop "${D_WIDTH}x${D_HEIGHT}+${D_X}+${D_Y}" +repage -format %c histogram:info:- 2>/dev/null |
  sed -n 's/^ *\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\2 \1/p' |
  awk '$1 ~ /^(0000FF|FF00FF|00FFFF|0080FF|FF8000|FF0000)$/ { n += $2 } END { print n + 0 }')
[ "$pads" -gt 100 ] || failed "the preview shows no coloured pads ($pads pixels)"
[ "$pads" -gt 100 ] && passed "the preview draws the pads in their layer colours ($pads pixels)"
cp "$WORK/shot.png" "$WORK/dialog.png"

# OK: the proposal is kept and remembered.
xdotool key Return
wait_for 50 "OK left \"Import PL2 Symbol\" up" no_window_named "^Import PL2 Symbol$"
wait_for 100 "the import opened no board window" view_shown
SETTINGS="$WORK/install/PL2 Import Settings.txt"
wait_for 50 "no \"PL2 Import Settings.txt\" written" test -s "$SETTINGS"
grep -Eq '^MIX [0-9A-F]{8} 9' "$SETTINGS" || failed "the answer was not remembered: $(cat "$SETTINGS")"
grep -Eq '^MIX [0-9A-F]{8} 9' "$SETTINGS" && passed "OK remembered MIX as surface-mount with discrete vias (9)"

end_by_sigterm "with the imported board open"
# The screenshot kept is the dialog's.
cp "$WORK/dialog.png" "$WORK/shot.png"
finish_checks
