#!/bin/sh
# The layer dialogs on new boards, on the real window, checked by the pixels
# of screenshots and by the saved board's layer table read back with
# pl3_projectgen layers:
#   - a board of four copper layers ("File", "New", "New PCB...", 4), a
#     straight track begun and "Set Layer" (L): "Select Layer" shows the two
#     inner layers' names apart, every name of the silkscreen and copper rows
#     whole in the Name and Next columns (no "..." at its end, none cut at the
#     column's edge), and the top layer's "Next" names the first inner layer
#     as that layer's own row does;
#   - a board of two copper layers, saved: its top copper links to layer 2
#     ("Inner Layer 1"), which the board does not have; "Config", "Layer...",
#     "Edit Layer" on the top layer, OK and OK, and saved again: the layer
#     table is as it was, the link to the inner layer kept.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_layer_names_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_layer_names_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_layer_names_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_layer_names_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

start_xvfb
start_program

# ---- Select Layer on a board of four copper layers ------------------------------------------
new_board 4
echo "view ${VW}x${VH} at $VX,$VY"
CX=$((VX + VW / 2)) CY=$((VY + VH / 2))
choose_insert t
click_at $((CX - 90)) "$CY"
xdotool mousemove $((CX + 40)) "$CY"
xdotool key l
if within 100 window_named "^Select Layer$"; then
  window_box "^Select Layer$"
  # The rows: the top silkscreen, the top copper (the row selected as the
  # dialog opens), the two inner layers, the bottom copper. Up takes the
  # selection to the first row, so that the copper rows are drawn alike.
  keys_in "^Select Layer$" Up
  copper_rows_plain() {
    shoot
    top_copper_row && [ "$(count_colour "$WX" "$WY" "$WW" "$WH" 0078D7)" -gt 200 ] &&
      [ "$(count_colour "$WX" $((SY - 6)) "$WW" 48 0078D7)" -eq 0 ]
  }
  within 50 copper_rows_plain || failed "Up did not move the selection off the copper rows"
  FIRST=$(layer_cell "$NAMEX" $((ROW + 16)) inner1)
  SECOND=$(layer_cell "$NAMEX" $((ROW + 32)) inner2)
  TOP_NEXT=$(layer_cell "$NEXTX" "$ROW" topnext)
  APART=$(compare -metric AE "$WORK/inner1.png" "$WORK/inner2.png" null: 2>&1)
  SAME=$(compare -metric AE "$WORK/topnext.png" "$WORK/inner1.png" null: 2>&1)
  echo "the inner layers' names: ink $FIRST and $SECOND (differing $APART); the top layer's Next: ink $TOP_NEXT (differing from the first inner name $SAME)"
  if [ -n "$FIRST" ] && [ -n "$SECOND" ] && [ "$APART" != 0 ]; then
    passed "\"Select Layer\" shows the two inner layers' names apart"
  else
    failed "\"Select Layer\" shows the two inner layers' names alike"
  fi
  # Every name of the board's rows (the silkscreens and the copper, not the
  # mechanical pairs below them) whole in the Name and the Next column.
  cut=""
  for row in -1 0 1 2 3 4; do
    for column in "$NAMEX" "$NEXTX"; do
      if ! layer_cell_whole "$column" $((ROW + 16 * row)) "cell$row-$column"; then
        cut="$cut; row $row at $column: $CELL"
      fi
    done
  done
  if [ -z "$cut" ]; then
    passed "\"Select Layer\" shows every name of the silkscreen and copper rows whole, in the Name and Next columns"
  else
    failed "\"Select Layer\" cuts names${cut}"
  fi
  if [ -n "$TOP_NEXT" ] && [ "$TOP_NEXT" = "$FIRST" ] && [ "$SAME" = 0 ]; then
    passed "\"Select Layer\" names the first inner layer as the top layer's next, as its own row does"
  else
    failed "the top layer's \"Next\" is not the first inner layer's name as its row shows it"
  fi
  keys_in "^Select Layer$" Escape
  within 50 window_gone "^Select Layer$" || failed "\"Select Layer\" stayed after Escape"
else
  failed "L on the track being drawn opened no \"Select Layer\""
fi
focus_frame
xdotool key Escape
sleep 0.3  # a person's pace between the two keys
xdotool key Escape

# ---- Edit Layer accepted unchanged on a board of two copper layers --------------------------
new_board 2 document
PROJECT="$WORK/Links.p3p"
save_board_as "$PROJECT" Links
layers() { "$PROJECTGEN" layers "$PROJECT" Links >"$1" || fail "the saved board's layers could not be read"; }
layers "$WORK/layers.0"
if grep -q '^layer 1 2 .* Top Layer$' "$WORK/layers.0" && ! grep -q '^layer 2 ' "$WORK/layers.0"; then
  passed "the new board's top copper links to layer 2, which the board does not have"
else
  failed "the new board's top copper does not link to an inner layer it lacks: $(grep '^layer 1 ' "$WORK/layers.0")"
fi
focus_frame
xdotool key alt+c
sleep 0.5  # a person's pace: the menu opens, then its item's key
xdotool key l
if within 100 window_named "^Configure Layers$"; then
  # The list holds the focus, the current (top) layer selected: Tab to OK,
  # Cancel, then Edit Layer.
  keys_in "^Configure Layers$" Tab Tab Tab space
  if within 100 window_named "^Edit Layer$"; then
    window_box "^Edit Layer$"
    top_swatch() {
      shoot
      SWATCH=$(count_colour "$WX" "$WY" "$WW" "$WH" FF0000)
      [ "${SWATCH:-0}" -ge 40 ]
    }
    within 50 top_swatch || failed "Edit Layer does not show the top layer's red swatch ($SWATCH pixels)"
    keys_in "^Edit Layer$" Return
    within 100 window_gone "^Edit Layer$" || failed "Edit Layer stayed after OK"
    keys_in "^Configure Layers$" Tab space
    within 100 window_gone "^Configure Layers$" || failed "Configure Layers stayed after OK"
  else
    failed "Edit Layer did not open from Configure Layers"
    keys_in "^Configure Layers$" Escape
  fi
else
  failed "Config, Layer... opened no Configure Layers dialog"
  xdotool key Escape
fi
focus_frame
save_open_board_again
layers "$WORK/layers.1"
if cmp -s "$WORK/layers.0" "$WORK/layers.1"; then
  passed "Edit Layer accepted unchanged left the saved layer table as it was"
else
  failed "Edit Layer accepted unchanged changed the saved layer table:"
  diff "$WORK/layers.0" "$WORK/layers.1"
fi

kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
shoot
finish_checks
