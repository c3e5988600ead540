#!/bin/sh
# A board's symbols exported into libraries through the frame on a private X
# server. A project made by pl3_projectgen (a board with placed
# symbols) is opened through "File", "Open General..." and the explorer.
# "Symbols", "Export All Symbols..." into a read-only library: the "Exporting
# Symbols" dialog stands on the screen with the refusal over it; the refusal
# moved aside, its pixels show the dialog's face with the symbol's name, the
# progress bar and Cancel drawn on it; the library is left as it was. The same into a new library named
# without its extension: "Exported.p3l" is written, the dialog goes, and our
# reader finds the exported symbols in it, their pads in place.
#   usage: xvfb_library_export_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_library_export_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_library_export_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_library_export_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# "Symbols" stands after "Tools" in a maximised board's menu bar.
SYMBOLS_AT=${SYMBOLS_AT:-272}
export_all_symbols() {
  choose_from_menu "$SYMBOLS_AT" Symbols x
  wait_for 50 "no open dialog for the library" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
}

PROJECT="$WORK/Board.p3p"
LOCKED="$WORK/Locked.p3l"
"$PROJECTGEN" definitions "$PROJECT" Main "$LOCKED" Kept >"$WORK/layout" || fail "the test project could not be written"
chmod 444 "$LOCKED"
before=$(cksum <"$LOCKED")

start_xvfb
start_program
open_through_explorer "$PROJECT"
echo "passed: the board opened (view ${VW}x${VH} at $VX,$VY)"

# Into the read-only library: the progress dialog with the refusal over it.
export_all_symbols "$LOCKED"
wait_for 100 "no refusal of the read-only library" window_named "^Pelmora3$"
window_named "^Exporting Symbols$" || fail "no Exporting Symbols dialog behind the refusal"
# The refusal is moved aside, as a user drags it, to uncover the dialog.
BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
xdotool windowmove "$BOX" 500 450
sleep 0.8
shoot
DIALOG=$(xdotool search --name "^Exporting Symbols$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
face=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)
drawn=$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)
AREA=$((D_WIDTH * D_HEIGHT))
[ "${face:-0}" -gt $((AREA / 3)) ] || fail "the dialog's face is not drawn ($face of $AREA pixels)"
[ "${drawn:-0}" -gt 100 ] || fail "nothing drawn on the dialog's face ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/progress.png"
echo "passed: Exporting Symbols stood on the screen (${D_WIDTH}x${D_HEIGHT}, $drawn pixels drawn on its face)"
xdotool key Return
wait_for 100 "the refusal stayed" no_window_named "^Pelmora3$"
wait_for 100 "the progress dialog stayed after the refusal" no_window_named "^Exporting Symbols$"
[ "$(cksum <"$LOCKED")" = "$before" ] || fail "the read-only library changed"
echo "passed: the read-only library was refused and left as it was"

# Into a new library named without its extension.
export_all_symbols "$WORK/Exported"
wait_for 300 "no library written" test -s "$WORK/Exported.p3l"
wait_for 300 "the progress dialog stayed" no_window_named "^Exporting Symbols$"
window_named "^Pelmora3$" && fail "the export into a new library was refused"
found=0
for n in 1 2 3 4; do
  "$PROJECTGEN" pads "$WORK/Exported.p3l" "Symbol$n" >"$WORK/pads" 2>/dev/null || continue
  grep -q '^pads 1$' "$WORK/pads" && found=$((found + 1))
done
# The board as loaded holds the symbols its components and its netlist use.
[ "$found" -ge 2 ] || fail "the new library holds $found symbols with their pads, not the board's"
echo "passed: Exported.p3l holds the board's $found symbols, each with its pad"
cp "$WORK/progress.png" "$WORK/shot.png"
