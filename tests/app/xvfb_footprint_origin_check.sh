#!/bin/sh
# A footprint made in its editor, whose items and origin stand mid-world
# (where a new symbol's view opens), placed on a board and exported for
# assembly, on a private X server; each item listed by our reader
# (pl3_projectgen) before and after:
#   - "File", "New", "New PCB Symbol...", "Insert", "Pad Matrix..." one
#     column of three pads 2.54 mm apart about the cursor (the middle one on
#     the symbol's origin), a designator locator, Shift+F9 and "Save As"
#     QUAD: the listing shows the origin some 700 mm from 0,0;
#   - a new board, a netlist naming U1 with footprint QUAD ("Nets", "Import
#     Net"), "s", "Map..." QUAD and "Place" put it down in the middle of the
#     view: its middle pad is drawn under the mouse;
#   - "File", "Export", "Centroids..." (the installed centroid export, "OK"
#     in its options): the top file's U1 stands where the part's origin is
#     placed (the saved board's placement with the footprint's origin),
#     which is where its middle pad is drawn, not at the placement's
#     translation alone;
#   - zoomed out and "View", "Fit To Window": the three pads fill the view.
#   usage: xvfb_footprint_origin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_footprint_origin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_footprint_origin_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PADS="$WORK/Pads.p3l"
LIBRARY="$WORK/Mine.p3l"
"$PROJECTGEN" padlibrary "$PADS" Round >/dev/null || fail "no pad library written"
MM=1440000

start_xvfb
start_program

# ---- The footprint ------------------------------------------------------------------------------

new_empty_pcb_symbol
MIDX=$((VX + VW / 2)) MIDY=$((VY + VH / 2))
mouse_seen_at "$MIDX" "$MIDY"
choose_from_insert m
wait_for 50 "no Pad Matrix dialog" window_named "^Pad Matrix$"
DIALOG=$(xdotool search --name "^Pad Matrix$" | head -n 1)
pad_matrix_stack_from "$PADS" "$DIALOG"
# Pad Pitch, Column Total, Column Pitch, Total Columns.
for value in 2.54 3 5 1; do
  xdotool key Tab
  sleep 0.15
  xdotool type --delay 10 "$value"
done
xdotool key Return
wait_for 50 "the Pad Matrix dialog stayed (a refusal?)" no_window_named "^Pad Matrix$"
focus_frame
xdotool mousemove $((MIDX + 40)) $((MIDY - 60))
alt_menu i d
# The locator comes onto the mouse; the click that puts it down comes after
# the key in the order the program takes its input.
click_at $((MIDX + 40)) $((MIDY - 60))
check_library_item
save_item_into "$LIBRARY" QUAD "Save Symbol As"
read_back_within 100 "the saved footprint could not be read" "$WORK/quad" "$PROJECTGEN" pads "$LIBRARY" QUAD
echo "the footprint QUAD:"
sed 's/^/  /' "$WORK/quad"
set -- $(awk '$1 == "origin" { print $2, $3 }' "$WORK/quad")
[ $# -eq 2 ] || fail "QUAD is stored without an origin"
OX=$1 OY=$2
[ $((OX / MM)) -gt 100 ] || fail "QUAD's origin stands at $OX,$OY, not away from 0,0 as a new symbol's does"
grep -q "^pad $OX $OY " "$WORK/quad" || fail "QUAD's middle pad is not on its origin"
grep -q '^checked$' "$WORK/quad" && ! grep -q '^check ' "$WORK/quad" || fail "QUAD did not pass its check"

# ---- On a board ---------------------------------------------------------------------------------

NETLIST="$WORK/Quad.net"
printf 'Tango netlist\n[\nU1\nQUAD\nAMP\n]\n' >"$NETLIST"
new_board "" document
import_net_and_close_log "$NETLIST"
open_insert_symbol
insert_symbol_row 0
map_from_library 0
PX=$((VX + VW / 2)) PY=$((VY + VH / 2))
place_at "$PX" "$PY"
xdotool key Escape
mouse_off_view
# Pixels of copper (neither the black ground, the white cross-hair nor the
# grid's dots) in the 16 by 16 pixels about a screen point.
copper_at() {
  shoot
  count_other $(($1 - 8)) $(($2 - 8)) 16 16 000000 FFFFFF
}
pad_under_mouse() { [ "$(copper_at "$PX" "$PY")" -gt 150 ]; }
if poll_for 50 pad_under_mouse; then
  passed "QUAD placed on the board shows its middle pad where the mouse put it down ($PX,$PY)"
else
  failed "QUAD placed at $PX,$PY shows no pad there ($(copper_at "$PX" "$PY") pixels)"
fi

# ---- The centroid -------------------------------------------------------------------------------

open_file_menu document
mark_screen
xdotool key e
within 50 frame_settled || echo "note: the Export submenu was not seen open"
xdotool key c
wait_for 50 "\"Centroids...\" asked for no file" window_focused "^Save As$"
xdotool key ctrl+a
xdotool type --delay 10 "$WORK/Centroids.pck"
xdotool key Return
find_dialog "^Output Generic Centroid Data$"
# "OK" at (134..184, 7..21) of its 191 by 74 dialog units.
xdotool mousemove $((D_X + 159 * D_WIDTH / 191)) $((D_Y + 14 * D_HEIGHT / 74)) click 1
wait_for 50 "the export told nothing" window_named "^Centroids$"
press_enter_in "^Centroids$"
echo "the top centroids:"
sed 's/^/  /' "$WORK/Centroids_top.pck"

save_board_as "$WORK/Board.p3p" Main
# The project is closed after its item is written: read back once whole.
placed_listed() {
  "$PROJECTGEN" listing "$WORK/Board.p3p" Main >"$WORK/listing" 2>/dev/null && grep -q '^symbol U1 ' "$WORK/listing"
}
within 100 placed_listed || echo "note: the saved board was not seen listing U1"
echo "after: the board"
sed 's/^/  /' "$WORK/listing"
# "symbol U1 <side> <tx> <ty> <a> <b> <c> <d> ...": the placement.
set -- $(awk '$1 == "symbol" && $2 == "U1" { print $4, $5 }' "$WORK/listing")
[ $# -eq 2 ] || fail "the saved board lists no placed U1"
TX=$1 TY=$2
# Where the part's origin is placed (its turn is none): the placement's
# translation with the footprint's origin, in the export's ten-thousandths
# of a millimetre (144 world units), rounded as it rounds.
tenths() { awk -v v="$1" 'BEGIN { m = v < 0 ? -v : v; printf "%s%08d", (v < 0 ? "-" : ""), int(m / 144 + 0.5) }'; }
WANT="X$(tenths $((TX + OX)))"
WANTY="Y$(tenths $((TY + OY)))"
line=$(grep '^U1 ' "$WORK/Centroids_top.pck" | tr -d '\r')
set -- $line
if [ "${2:-}" = "$WANT" ] && [ "${3:-}" = "$WANTY" ]; then
  passed "the exported centroid of U1 ($2 $3) is where its origin and middle pad are placed"
else
  failed "the exported centroid of U1 reads \"${2:-} ${3:-}\", not \"$WANT $WANTY\" where the part is drawn"
fi

# ---- Fit To Window ------------------------------------------------------------------------------

pads_shown() {
  shoot
  colour_blobs 7F007F 20 400 >"$WORK/pads"
  [ "$(wc -l <"$WORK/pads")" -eq 3 ]
}
focus_frame
mouse_seen_at "$PX" "$PY"
for n in 1 2 3 4 5 6; do
  mark_screen
  xdotool key u
  within 50 view_settled || echo "note: zoom step $n was not seen drawn"
done
mouse_off_view
pads_shown && fail "zoomed out six steps, the pads are still drawn 20 pixels wide: the fit proves nothing"
alt_menu v f
# The fit puts the mouse on the view's middle, and the cross-hair stays where
# the mouse leaves the view: the hand takes it to the view's corner, then off.
xdotool mousemove $((VX + 3)) $((VY + 3))
sleep 0.3  # a person's pace: the view sees the mouse before it leaves
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
if poll_for 50 pads_shown; then
  passed "\"Fit To Window\" frames the part: its three pads across the view ($(tr '\n' ';' <"$WORK/pads"))"
else
  failed "after \"Fit To Window\" the view shows $(wc -l <"$WORK/pads") pads of the part, not three"
fi
exit_without_saving
finish_checks
