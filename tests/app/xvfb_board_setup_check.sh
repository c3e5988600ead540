#!/bin/sh
# "Board Setup" and "Configure Mouse" as a designer opens them, checked on a
# private X server by the pixels of screenshots. On a new board "PCB",
# "Board Setup" opens the dialog over the board: its tab control holds the
# "Drill Pairs" page, whose white list shows the new board's one pair (Top
# Layer to Bottom Layer) as a row of dark text under the column header;
# "Add..." opens "Edit Via" on Top Layer to Bottom Layer, and Enter adds that
# pair as a second row; Escape closes the dialog. "Config", "Mouse..." opens "Configure Mouse" with the
# left button's three groups of choices; its switch button shows the right
# button's (the title changes), and Escape closes it.
#   usage: xvfb_board_setup_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_board_setup_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_board_setup_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The place of a window named by its title: DX DY DW DH.
dialog_geometry() {
  id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
  [ -n "$id" ] || fail "no window named $1"
  geometry=$(xdotool getwindowgeometry --shell "$id")
  DX=$(echo "$geometry" | sed -n 's/^X=//p')
  DY=$(echo "$geometry" | sed -n 's/^Y=//p')
  DW=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
  DH=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  [ "${DW:-0}" -gt 80 ] && [ "${DH:-0}" -gt 60 ] || fail "the window $1 is too small ($geometry)"
}

# The largest white block of the last screenshot within x y w h (thinned by 4
# pixels so that text and thin lines go, then grown back): WX WY WW WH.
white_block() {
  g=$(convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#FFFFFF" \
    -morphology Erode Square:4 -format "%@" info: 2>/dev/null)
  WW=$((${g%%x*} + 8))
  rest=${g#*x}
  WH=$((${rest%%+*} + 8))
  rest=${rest#*+}
  WX=$(($1 + ${rest%%+*} - 4))
  WY=$(($2 + ${rest#*+} - 4))
}

start_xvfb
start_program
new_board

# PCB (Alt+B), Board Setup.
focus_frame
xdotool key alt+b
sleep 0.6
xdotool key b
wait_for 150 "no Board Setup dialog" window_named "^Board Setup$"
sleep 0.8
shoot
dialog_geometry "^Board Setup$"
echo "Board Setup at $DX,$DY, ${DW}x$DH"
face=$(count_colour "$DX" "$DY" "$DW" "$DH" F0F0F0)
[ "$face" -gt $((DW * DH / 3)) ] && passed "the dialog's face fills $face pixels" ||
  failed "the dialog's face colour covers only $face of $((DW * DH)) pixels"
# The list of the Drill Pairs page: a white block in the lower part of the dialog.
LOWER=$((DH / 3))
white_block "$DX" $((DY + LOWER)) "$DW" $((DH - LOWER))
echo "the list at $WX,$WY, ${WW}x$WH"
if [ "$WW" -gt 150 ] && [ "$WH" -gt 100 ]; then
  passed "the Drill Pairs page shows its list (${WW}x$WH)"
else
  failed "no list on the Drill Pairs page (${WW}x$WH)"
fi
# Its first row: dark text on the white just below the header; below that row the list is empty.
ROW=$(count_other "$WX" "$WY" "$WW" 16 FFFFFF)
EMPTY=$(count_other "$WX" $((WY + 18)) "$WW" $((WH - 24)) FFFFFF)
echo "row pixels $ROW, below the row $EMPTY"
[ "${ROW:-0}" -gt 40 ] && [ "${EMPTY:-1}" -eq 0 ] && passed "the list shows the new board's one pair" ||
  failed "the list does not show one row of text ($ROW drawn in the row, $EMPTY below it)"
cp "$WORK/shot.png" "$WORK/board_setup.png"

# "Add..." (right of the list, level with its header) opens Edit Via on a
# new pair, Top Layer to Bottom Layer; Enter takes it as a second row.
xdotool mousemove $((WX + WW + 50)) $((WY - 11)) click 1
wait_for 100 "no Edit Via dialog" window_named "^Edit Via$"
sleep 0.6
shoot
dialog_geometry "^Edit Via$"
echo "Edit Via at $DX,$DY, ${DW}x$DH"
LAYERS=$(count_other "$DX" "$DY" "$DW" $((DH * 2 / 3)) F0F0F0 FFFFFF)
[ "${LAYERS:-0}" -gt 300 ] && passed "Edit Via shows its two layer lists ($LAYERS pixels)" ||
  failed "Edit Via shows too little ($LAYERS pixels)"
cp "$WORK/shot.png" "$WORK/edit_via.png"
xdotool key Return
wait_for 100 "Edit Via stayed after Enter" no_window_named "^Edit Via$"
sleep 0.6
shoot
SECOND=$(count_other "$WX" $((WY + 16)) "$WW" 16 FFFFFF)
echo "second row pixels $SECOND"
[ "${SECOND:-0}" -gt 40 ] && passed "the new pair is listed as a second row" ||
  failed "no second row after Edit Via's OK ($SECOND pixels)"
cp "$WORK/shot.png" "$WORK/board_setup.png"
xdotool key Escape
wait_for 100 "Board Setup stayed after Escape" no_window_named "^Board Setup$"
passed "Escape closed Board Setup"

# Config (Alt+C), Mouse...
focus_frame
xdotool key alt+c
sleep 0.6
xdotool key m
wait_for 150 "no Configure Mouse dialog" window_named "^Configure Mouse$"
sleep 0.8
shoot
dialog_geometry "^Configure Mouse$"
echo "Configure Mouse at $DX,$DY, ${DW}x$DH"
face=$(count_colour "$DX" "$DY" "$DW" "$DH" F0F0F0)
TEXT_BEFORE=$(count_other "$DX" $((DY + 4)) $((DW / 2)) 20 F0F0F0)
[ "$face" -gt $((DW * DH / 2)) ] && passed "the mouse dialog's face fills $face pixels" ||
  failed "the mouse dialog's face colour covers only $face of $((DW * DH)) pixels"
DRAWN=$(count_other "$DX" $((DY + 60)) "$DW" $((DH - 120)) F0F0F0)
[ "${DRAWN:-0}" -gt 500 ] && passed "the three groups of choices are drawn ($DRAWN pixels)" ||
  failed "the choices are missing ($DRAWN pixels drawn)"
cp "$WORK/shot.png" "$WORK/mouse.png"
# The switch button, at the dialog's top right, shows the right button.
xdotool mousemove $((DX + DW * 235 / 278)) $((DY + DH * 12 / 160)) click 1
sleep 0.6
shoot
TEXT_AFTER=$(count_other "$DX" $((DY + 4)) $((DW / 2)) 20 F0F0F0)
echo "the title's pixels: $TEXT_BEFORE before the switch, $TEXT_AFTER after"
[ "$TEXT_BEFORE" != "$TEXT_AFTER" ] && passed "the switch shows the other button's title" ||
  failed "the title did not change with the switch"
xdotool key Escape
wait_for 100 "Configure Mouse stayed after Escape" no_window_named "^Configure Mouse$"
passed "Escape closed Configure Mouse"
cp "$WORK/board_setup.png" "$WORK/shot.png"
[ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/mouse.png" "$WORK/edit_via.png" "$XVFB_SHOTS/"
finish_checks
