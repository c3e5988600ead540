#!/bin/sh
# The Component Bin as a designer uses it, checked on a private X server by
# the pixels of screenshots. pl3_projectgen writes a board whose imported
# netlist names C1, R1, R2, R3, R10 and U1 (R1 mapped to the board's symbol
# "RES", R3 placed). The board is opened through the explorer and the
# "Component Bin" tab brought to the front:
#   - the list shows six components, the five unplaced in dark ink and R3,
#     placed, greyed on the last row; under the list the preview is black;
#   - R1 (the second row) dragged onto the board follows the mouse as the
#     symbol being placed, and a click puts it down: the bin then greys two
#     rows, the last two (R1 and R3);
#   - U1 dragged and let go over the bin itself places nothing: still two
#     grey rows.
# The last screenshot is kept as xvfb_component_bin_check.png in OUTPUT_DIR,
# and XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_component_bin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_component_bin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_component_bin_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_component_bin_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Bin.p3p"
LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" mapping "$PROJECT" Main "$LIBRARY" >"$WORK/layout" || fail "the test project could not be written"

start_xvfb
start_program
open_through_explorer "$PROJECT"
# The frame's client starts below its 20-pixel menu bar; the right column of
# the default arrangement starts at 512, the bin's tab group under Info, its
# tabs along 510..534, "Component Bin" the first.
CX=$X
CY=$((Y + 20))
BIN_LEFT=$((CX + 516))
BIN_WIDTH=70
xdotool mousemove $((CX + 556)) $((CY + 522)) click 1
sleep 0.5
# The bar between Info and the bin, about 217..222, dragged up to 60: the list
# then has room for every component above the 200-pixel preview.
xdotool mousemove $((CX + 640)) $((CY + 219)) mousedown 1
sleep 0.2
xdotool mousemove $((CX + 640)) $((CY + 150))
sleep 0.2
xdotool mousemove $((CX + 640)) $((CY + 60))
sleep 0.2
xdotool mouseup 1
sleep 0.7

# The text rows of the list's first column, one line each, "top bottom
# kind": kind dark (the ink of unplaced rows) or grey (placed rows). Only
# lines on the list's white ground count (not the captions, the header, a
# selected row or the black preview).
bin_rows() {
  convert "$WORK/shot.png" -crop "${BIN_WIDTH}x450+${BIN_LEFT}+$((CY + 40))" +repage -colorspace Gray -depth 8 \
    txt:- 2>/dev/null |
    awk -v top=$((CY + 40)) -v width=$BIN_WIDTH -F'[,: ]+' 'NR > 1 {
           y = $2; v = $0; sub(/.*gray\(/, "", v); sub(/[^0-9].*/, "", v); v += 0
           if (v == 255) white[y]++
           if (!(y in lo) || v < lo[y]) lo[y] = v
         }
         END {
           inrow = 0
           for (y = 0; y < 450; y++) {
             list = white[y] > width / 2
             ink = list && lo[y] < 176
             if (ink && !inrow) { start = y; dark = 0; inrow = 1 }
             if (ink && lo[y] < 80) dark = 1
             if (!ink && inrow) { print top + start, top + y - 1, dark ? "dark" : "grey"; inrow = 0 }
           }
         }'
}
# A click under the rows leaves none selected; then the rows are read into
# $WORK/rows, and GREY counts the grey ones.
read_unselected_rows() {
  xdotool mousemove $((BIN_LEFT + 20)) $((CY + 250)) click 1
  sleep 0.5
  shoot
  bin_rows >"$WORK/rows"
  cat "$WORK/rows"
  GREY=$(grep -c ' grey$' "$WORK/rows")
}
# The centre line of the n-th row listed.
row_centre() {
  row=$(sed -n "$1p" "$WORK/rows")
  [ -n "$row" ] || fail "the bin has no row $1"
  echo $(( ($(echo "$row" | cut -d' ' -f1) + $(echo "$row" | cut -d' ' -f2)) / 2 ))
}

shoot
bin_rows >"$WORK/rows"
cat "$WORK/rows"
GREY=$(grep -c ' grey$' "$WORK/rows")
DARK=$(grep -c ' dark$' "$WORK/rows")
LAST=$(tail -n 1 "$WORK/rows" | cut -d' ' -f3)
[ "$DARK" -eq 5 ] && [ "$GREY" -eq 1 ] && [ "$LAST" = grey ] &&
  passed "the bin lists the unplaced components in dark ink and R3, placed, greyed last" ||
  failed "the bin shows $DARK dark and $GREY grey rows, the last $LAST"
# The preview under the list is black.
PREVIEW=$(count_colour $((CX + 530)) $((CY + 460)) 100 30 000000)
[ "${PREVIEW:-0}" -ge 2900 ] && passed "the preview under the list is black" ||
  failed "no black preview under the list (${PREVIEW:-0} black pixels)"

# R1: the second row (C1, R1, R2, R10, U1, R3).
R1Y=$(row_centre 2)
DROPX=$((VX + VW / 2)) DROPY=$((VY + VH / 2))
drag_to() {
  xdotool mousemove $((BIN_LEFT + 10)) "$1"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove $((BIN_LEFT + 20)) $(($1 + 10))
  sleep 0.2
  xdotool mousemove $((($2 + BIN_LEFT) / 2)) $((($3 + $1) / 2))
  sleep 0.2
  xdotool mousemove "$2" "$3"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
VIEW_BEFORE=$(view_colour)
drag_to "$R1Y" "$DROPX" "$DROPY"
xdotool mousemove $((DROPX + 5)) $((DROPY + 5))
sleep 0.3
xdotool mousemove "$DROPX" "$DROPY"
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/following.png"
DRAWN=$(count_other "$((DROPX - 60))" "$((DROPY - 60))" 120 120 000000 FFFFFF)
[ "${DRAWN:-0}" -gt 20 ] && passed "R1's symbol follows the mouse over the board ($DRAWN pixels)" ||
  failed "nothing follows the mouse after the drop (${DRAWN:-0} pixels)"
# R1 stays selected in the bin: its symbol in the preview.
SYMBOL=$(count_other $((CX + 530)) $((CY + 330)) 200 150 000000)
[ "${SYMBOL:-0}" -gt 200 ] && passed "the preview shows R1's symbol ($SYMBOL pixels)" ||
  failed "the preview stayed empty for R1 (${SYMBOL:-0} pixels)"
xdotool click 1
sleep 0.8
xdotool key Escape
sleep 0.5
read_unselected_rows
TAIL=$(tail -n 2 "$WORK/rows" | cut -d' ' -f3 | tr '\n' ' ')
[ "$GREY" -eq 2 ] && [ "$TAIL" = "grey grey " ] && passed "R1 placed: the bin greys it and keeps it below the unplaced" ||
  failed "after placing R1 the bin shows $GREY grey rows, the last two: $TAIL"

# U1 (now the fourth row: C1, R2, R10, U1, R1, R3) let go over the bin
# itself: nothing is placed.
U1Y=$(row_centre 4)
drag_to "$U1Y" $((BIN_LEFT + 60)) $((CY + 250))
xdotool mousemove "$DROPX" $((DROPY + 40))
sleep 0.5
xdotool click 1
sleep 0.8
read_unselected_rows
[ "$GREY" -eq 2 ] && passed "a drop off the board places nothing" || failed "a drop off the board changed the bin ($GREY grey rows)"
echo "view before: $VIEW_BEFORE; after: $(view_colour)"
finish_checks
