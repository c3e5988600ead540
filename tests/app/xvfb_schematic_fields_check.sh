#!/bin/sh
# Title-block fields of a schematic as a designer sees them, checked on a
# private X server by the pixels of screenshots: "Insert", "Text" and a click
# in a new schematic's view ask for the text in "Edit Text"; a second page
# ("New Page") shows none of the first page's texts; back on the first page
# ("Goto Previous Page") "%CURRENT_PAGE of %TOTAL_PAGES" is drawn expanded,
# far narrower ("1 of 2") than the words "current page of total pages"
# placed under it; with the second page deleted ("Delete Page", Yes) it is
# drawn with the new count ("1 of 1") while the words stay as they were. A
# lone "L" placed low in the view stands upright, its stem at its left.
#   usage: xvfb_schematic_fields_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_fields_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_schematic_fields_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The schematic window's "Insert" menu is the sixth item of a maximised
# schematic's bar, "Schematic" the fifth.
choose_schematic_insert() { choose_from_menu 212 Insert "$@"; }
choose_schematic() {
  choose_from_menu 158 Schematic "$@"
  sleep 0.6
}

# Places a text at a point of the view: the Text tool, a click that asks for
# the string in "Edit Text", the string typed over the proposed one, OK, and
# a click where the text follows the cursor; Escape ends the tool:
# place_text X Y TEXT.
place_text() {
  choose_schematic_insert t
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  wait_for 100 "no Edit Text dialog after a click with the Text tool" window_named "^Edit Text$"
  sleep 0.3
  # No window manager gives the dialog's text box the keyboard: a click in
  # it does. The box fills the dialog's top; OK stands right of the font.
  dialog=$(xdotool search --name "^Edit Text$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D_/')"
  xdotool mousemove $((D_X + D_WIDTH / 2)) $((D_Y + 40)) click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 10 "$3"
  sleep 0.2
  xdotool mousemove $((D_X + D_WIDTH * 82 / 100)) $((D_Y + D_HEIGHT * 70 / 100)) click 1
  wait_for 50 "the Edit Text dialog stayed after OK" no_window_named "^Edit Text$"
  focus_frame
  xdotool mousemove $(($1 + 3)) "$2"
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.4
  xdotool key Escape
  sleep 0.3
}

# The screen box of what changed between a picture of the empty view and the
# last screenshot in a band of the view (x y w h of the band), as "W H X Y";
# "0 0 0 0" when nothing did. The grid's dots and the cross hairs (the mouse
# is off the view in both) are in both pictures.
ink_box() {
  box=$(convert "$WORK/empty.png" "$WORK/shot.png" -compose difference -composite \
    -crop "$3x$4+$1+$2" +repage -colorspace gray -fill white +opaque black -trim \
    -format "%w %h %X %Y" info: 2>/dev/null)
  case "$box" in
    "1 1 "*|"") echo "0 0 0 0" ;;
    *) echo "$box" | tr -d '+' ;;
  esac
}

# Pixels that differ between two pictures of one size.
changed_pixels() {
  convert "$1" "$2" -compose difference -composite -colorspace gray -fill white +opaque black \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The mouse rests in the view's top right corner: the cross hairs stand in
# the same place, off the texts, in every picture.
rest() {
  xdotool mousemove $((VX + VW - 10)) $((VY + 10))
  sleep 0.5
}

start_xvfb
start_program
new_schematic
passed "New Schematic made a schematic window (view ${VW}x${VH} at $VX,$VY)"
# Zoomed out twice, so that the plain words fit in the view.
rest
xdotool key u
sleep 0.5
xdotool key u
rest
shoot
cp "$WORK/shot.png" "$WORK/empty.png"

# Two texts, one under the other, in the view's lower half (the dialog opens
# over the upper one, and must not open under the mouse), anchored near the
# right edge (they are drawn leftwards of the anchor): the fields and the
# plain words.
# The click's point snaps to the fine grid, up to half its step either way.
LEFT=$((VX + VW - 60))
FIELDS_Y=$((VY + VH * 55 / 100))
PLAIN_Y=$((VY + VH * 80 / 100))
place_text "$LEFT" "$FIELDS_Y" "%CURRENT_PAGE of %TOTAL_PAGES"
passed "Insert, Text and a click asked for the text in the Edit Text dialog"
place_text "$LEFT" "$PLAIN_Y" "current page of total pages"

# A lone "L" low in the view's left, under both bands: a person reads it
# upright and unmirrored, its foot at the bottom and its stem at the left.
# Its ink, the pixels that changed against the empty view, is counted by
# quarters of its box.
L_X=$((VX + 60))
L_Y=$((VY + VH * 96 / 100))
place_text "$L_X" "$L_Y" "L"
rest
shoot
set -- $(ink_box "$((L_X - 40))" "$((L_Y - 30))" 80 $((VY + VH - L_Y + 30)))
L_W=$1 L_H=$2 L_LEFT=$((L_X - 40 + $3)) L_TOP=$((L_Y - 30 + $4))
# Lit pixels of the changed ink in a part of the L's box: ink_in X Y W H.
ink_in() {
  convert "$WORK/empty.png" "$WORK/shot.png" -compose difference -composite \
    -crop "$3x$4+$1+$2" +repage -colorspace gray -fill white +opaque black \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
if [ "$L_W" -ge 4 ] && [ "$L_H" -ge 4 ]; then
  Q_H=$(((L_H + 3) / 4)) Q_W=$(((L_W + 3) / 4))
  L_TOP_INK=$(ink_in "$L_LEFT" "$L_TOP" "$L_W" "$Q_H")
  L_FOOT_INK=$(ink_in "$L_LEFT" "$((L_TOP + L_H - Q_H))" "$L_W" "$Q_H")
  L_STEM_INK=$(ink_in "$L_LEFT" "$L_TOP" "$Q_W" "$L_H")
  L_RIGHT_INK=$(ink_in "$((L_LEFT + L_W - Q_W))" "$L_TOP" "$Q_W" "$L_H")
  if [ "$L_FOOT_INK" -gt $((2 * L_TOP_INK)) ] && [ "$L_STEM_INK" -gt $((2 * L_RIGHT_INK)) ]; then
    passed "the placed L stands upright (${L_FOOT_INK} foot pixels against ${L_TOP_INK} at its top, ${L_STEM_INK} stem pixels against ${L_RIGHT_INK} at its right)"
  else
    failed "the placed L is upside down or mirrored: ${L_FOOT_INK} pixels in its bottom quarter against ${L_TOP_INK} in its top, ${L_STEM_INK} in its left quarter against ${L_RIGHT_INK} in its right"
  fi
else
  failed "the placed L was not drawn (${L_W}x${L_H} pixels)"
fi

# Bands round the two clicks, across the view but for the cross hairs at its
# right, half the distance between the texts high.
BAND_H=$(((PLAIN_Y - FIELDS_Y) / 2))
BAND_X=$((VX + 2))
BAND_W=$((VW - 24))
FIELDS_TOP=$((FIELDS_Y - BAND_H / 2))
PLAIN_TOP=$((PLAIN_Y - BAND_H / 2))
crop() { convert "$WORK/shot.png" -crop "${BAND_W}x${BAND_H}+${BAND_X}+$1" +repage "$WORK/$2"; }

# A second page: it shows neither text. Its first-page fields are measured
# once the first page is drawn whole again ("1 of 2"), and once more after
# the second page is deleted ("1 of 1").
# "&New Page" shares its key with "Goto &Next Page": the first press marks it.
choose_schematic n Return
rest
shoot
set -- $(ink_box "$BAND_X" "$FIELDS_TOP" "$BAND_W" "$BAND_H") $(ink_box "$BAND_X" "$PLAIN_TOP" "$BAND_W" "$BAND_H")
[ "$1" -eq 0 ] && [ "$5" -eq 0 ] || failed "the new page shows the first page's texts"
choose_schematic p
rest
shoot
crop "$FIELDS_TOP" fields2.png
crop "$PLAIN_TOP" plain2.png
set -- $(ink_box "$BAND_X" "$FIELDS_TOP" "$BAND_W" "$BAND_H")
FIELDS_W=$1
set -- $(ink_box "$BAND_X" "$PLAIN_TOP" "$BAND_W" "$BAND_H")
PLAIN_W=$1
[ "$PLAIN_W" -gt 30 ] || fail "the plain words were not drawn (${PLAIN_W} pixels wide)"
[ "$FIELDS_W" -gt 3 ] || fail "the text with fields was not drawn at all"
# "1 of 2" against "current page of total pages": the fields replaced by
# their values leave well under half the width.
if [ $((FIELDS_W * 2)) -lt "$PLAIN_W" ]; then
  passed "the fields were drawn expanded (${FIELDS_W} pixels wide against ${PLAIN_W} for the words)"
else
  failed "the text with fields is ${FIELDS_W} pixels wide against ${PLAIN_W} for the words: not expanded"
fi

choose_schematic n n Return
choose_schematic d
wait_for 50 "no question before the page is deleted" window_named "^Pelmora3$"
xdotool key Return
wait_for 50 "the question stayed" no_window_named "^Pelmora3$"
focus_frame
rest
shoot
crop "$FIELDS_TOP" fields1.png
crop "$PLAIN_TOP" plain1.png
fields_changed=$(changed_pixels "$WORK/fields1.png" "$WORK/fields2.png")
plain_changed=$(changed_pixels "$WORK/plain1.png" "$WORK/plain2.png")
set -- $(ink_box "$BAND_X" "$FIELDS_TOP" "$BAND_W" "$BAND_H")
if [ "${fields_changed:-0}" -gt 5 ] && [ "${plain_changed:-1}" -eq 0 ] && [ "$1" -gt 3 ]; then
  passed "with one page again the fields show the count 1 ($fields_changed pixels changed, the words none)"
else
  failed "with one page again: ${fields_changed:-?} pixels of the fields changed, ${plain_changed:-?} of the words, width $1"
fi
finish_checks
