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

open_bitmap_import
passed "Insert, Vectorised Bitmap... opened \"Import Vectorized Bitmap\""

refused "$WORK/cut.pct" "a PICT cut short"
SHORT_HEIGHT=$BOX_HEIGHT
refused "$LONG" "an X11 bitmap cut short"
[ "$BOX_HEIGHT" -gt $((SHORT_HEIGHT + 10)) ] ||
  fail "the long name's box ($BOX_HEIGHT high) is no taller than the short one's ($SHORT_HEIGHT): the name is not in it"
passed "the box names the file: the long name wraps it to $BOX_HEIGHT pixels, the short one's is $SHORT_HEIGHT"
refused "$WORK/cut.png" "a PNG cut short"

# The dialog takes a sound image after the refusals: OK vectorises its bar.
import_sound_bitmap "$WORK/bar.png"
program_ended && fail "the program ended"
finish_checks
