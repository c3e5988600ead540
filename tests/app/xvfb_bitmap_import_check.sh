#!/bin/sh
# Damaged images chosen for the bitmap import are refused in a box that names
# them, and the program goes on, checked on a private X server by the
# pixels of screenshots: in a new PCB symbol, "Insert", "Vectorised
# Bitmap..." opens "Import Vectorized Bitmap"; its "Browse..." asks for a
# file, answered by typing the path. A PICT cut short (its decoder would read
# past the end), an X11 bitmap cut short under a long name (its decoder would
# read for ever) and a PNG whose data is cut are each refused in an "Import
# Vectorized Bitmap" box over the dialog, which closes on Enter; the long
# name's box is taller than the short one's by the lines it wraps into, so
# the box names the file. The dialog then takes a sound PNG, and its bar is
# drawn in the symbol.
#   usage: xvfb_bitmap_import_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_bitmap_import_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_bitmap_import_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# A 40 x 20 black bar on a white 60 x 30 picture, in three formats; the
# damaged files are cut copies of them.
convert -size 60x30 xc:white -fill black -draw "rectangle 10,5 49,24" "$WORK/bar.png" ||
  fail "convert made no picture"
convert "$WORK/bar.png" "$WORK/bar.pict" && convert "$WORK/bar.png" "$WORK/bar.xbm" ||
  fail "convert made no PICT or X11 bitmap"
cut_copy() { head -c $(($(stat -c %s "$1") - $2)) "$1" >"$3"; }
cut_copy "$WORK/bar.pict" 40 "$WORK/cut.pct"
LONG="$WORK/an X11 bitmap whose name runs on and on and on, so that the box naming it must wrap the text over two"
LONG="$LONG or three more lines than the box of the cut picture, whose name is short, takes.xbm"
cut_copy "$WORK/bar.xbm" 30 "$LONG"
cut_copy "$WORK/bar.png" 30 "$WORK/cut.png"

start_xvfb
start_program
new_empty_pcb_symbol

IMPORT="^Import Vectorized Bitmap$"
open_bitmap_import
DIALOG=$IMPORT_DIALOG
passed "Insert, Vectorised Bitmap... opened \"Import Vectorized Bitmap\""
# The window of that title that is not the dialog: the refusal's box.
refusal_box() { xdotool search --name "$IMPORT" 2>/dev/null | grep -v "^$DIALOG\$" | head -n 1; }
box_shown() { [ -n "$(refusal_box)" ]; }
box_gone() { [ -z "$(refusal_box)" ]; }

# The box at its place and size, its face and text drawn (D and D_*).
box_painted() {
  D=$(refusal_box)
  [ -n "$D" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  shoot
  [ "$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)" -gt $((D_WIDTH * D_HEIGHT / 3)) ] &&
    [ "$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0 FFFFFF)" -gt 200 ]
}
# A damaged file is refused in a box over the dialog, which Enter closes:
# refused PATH WHAT. Sets BOX_HEIGHT.
refused() {
  browse_bitmap "$1"
  wait_for 100 "no box refused $2" box_shown
  within 100 box_painted
  check_dialog_drawn 200
  BOX_HEIGHT=$D_HEIGHT
  focus_window "$D"
  xdotool key Return
  wait_for 50 "the box refusing $2 stayed after Enter" box_gone
  program_ended && fail "the program ended after $2"
  window_named "$IMPORT" || fail "the dialog went with the box refusing $2"
  passed "$2 is refused in an \"Import Vectorized Bitmap\" box ${D_WIDTH}x${D_HEIGHT}"
}
refused "$WORK/cut.pct" "a PICT cut short"
SHORT_HEIGHT=$BOX_HEIGHT
refused "$LONG" "an X11 bitmap cut short"
[ "$BOX_HEIGHT" -gt $((SHORT_HEIGHT + 10)) ] ||
  fail "the long name's box ($BOX_HEIGHT high) is no taller than the short one's ($SHORT_HEIGHT): the name is not in it"
passed "the box names the file: the long name wraps it to $BOX_HEIGHT pixels, the short one's is $SHORT_HEIGHT"
refused "$WORK/cut.png" "a PNG cut short"

# The dialog takes a sound image after the refusals: OK vectorises its bar.
# "Browse..." keeps the focus, so Enter would press it again: Tab goes past
# the three size fields and "Reset" to OK.
# (A refusal's box would take the keys below and leave the dialog standing.)
browse_bitmap "$WORK/bar.png"
box_gone || fail "the sound PNG was refused"
focus_window "$DIALOG"
xdotool key Tab Tab Tab Tab Tab Return
wait_for 50 "the dialog stayed after OK" window_gone "$IMPORT"
passed "the sound PNG was taken and the dialog closed on OK"
# View (the menu bar's item 315 pixels in), Fit To Window brings the bar in.
choose_from_menu 315 View f
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
bar_drawn() {
  drawn=$(drawn_pixels)
  [ "$drawn" -gt 200 ]
}
within 100 bar_drawn || fail "the bar was not drawn in the symbol ($drawn pixels)"
passed "the bar was vectorised into the symbol ($drawn pixels)"
program_ended && fail "the program ended"
finish_checks
