#!/bin/sh
# The Pad Matrix as a librarian uses it, on a private X server: a new PCB
# symbol, "Insert", "Pad Matrix...", the pad stack chosen with "..." through
# the open dialog and the explorer, Pad Pitch 2.54 (mm), Column Total 3,
# Column Pitch 10 and Total Columns 2 typed into the dialog's fields (after
# "..." again, where Escape closes the explorer as Cancel does, the stack
# chosen before kept), and OK:
# six pads appear about the point where the mouse stood, two columns of three
# whose spacing follows the pitches (counted as blobs of the pads' colour);
# Undo takes the six out and Redo puts them back (one step).
# "Save As" writes the symbol into a new library, and our tool reads its six
# pads back. The pads dragged round and named through "Options", "Name
# Pad(s)..." (first name 1, second 2) show their names; a click on pad 1's
# name and "Label" in the menu of what stands there take the name up: it
# leaves the pad and rides on the cursor as a ghost, drawn where the mouse
# last went and nowhere it was before, and a click puts it down.
#   usage: xvfb_pad_matrix_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pad_matrix_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_pad_matrix_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_pad_matrix_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PADS="$WORK/Pads.p3l"
"$PROJECTGEN" padlibrary "$PADS" Round >/dev/null || fail "no pad library written"

# The blobs of one colour (RRGGBB) in the view of the last screenshot larger
# than 20 pixels, one "x y area" line each (x and y their centres in pixels).
blobs() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#$1" \
    -fill white -opaque "#$1" -define connected-components:verbose=true \
    -define connected-components:area-threshold=20 -connected-components 8 null: 2>/dev/null |
    awk '$1 ~ /:$/ && $NF ~ /255,255,255|gray\(255\)|white/ { split($3, c, ","); print int(c[1] + 0.5), int(c[2] + 0.5), $4 }'
}
# The number of distinct values of a column of "x y area" lines, counting
# values within 3 pixels of each other as one: distinct COLUMN < LINES.
distinct() {
  awk -v k="$1" '{ print $k }' | sort -n | awk 'NR == 1 || $1 - last > 3 { n++ } { last = $1 } END { print n + 0 }'
}
# The span of a column: its largest value less its smallest.
span() { awk -v k="$1" 'NR == 1 { lo = hi = $k } { if ($k < lo) lo = $k; if ($k > hi) hi = $k } END { print hi - lo }'; }

start_xvfb
start_program
new_empty_pcb_symbol

# Zoomed out three times about the middle of the view, so that the matrix's
# 10 mm fit in it; the matrix goes about the editing cursor, where the mouse
# then stands.
MIDX=$((VX + VW / 2)) MIDY=$((VY + VH / 2))
xdotool mousemove "$MIDX" "$MIDY"
sleep 0.3
for n in 1 2 3; do
  xdotool key u
  sleep 0.4
done
xdotool mousemove $((MIDX + 1)) "$MIDY"
sleep 0.2
xdotool mousemove "$MIDX" "$MIDY"
sleep 0.3
choose_from_insert m
wait_for 50 "no Pad Matrix dialog" window_named "^Pad Matrix$"
DIALOG=$(xdotool search --name "^Pad Matrix$" | head -n 1)
passed "Insert, Pad Matrix... opened the dialog"

# "..." (after the units) through the open dialog and the explorer.
xdotool key Tab
sleep 0.2
xdotool key space
wait_for 50 "no open dialog for the pad stack" window_focused "^Open$"
xdotool type --delay 10 "$PADS"
xdotool key Return
wait_for 50 "no explorer for the pad stack" window_named "^Exploring "
sleep 0.5
xdotool key Down
sleep 0.2
xdotool key Return
wait_for 50 "the explorer stayed" explorer_gone
focus_window "$DIALOG"
sleep 0.3
# "..." once more, and Escape in the explorer: it closes as Cancel does, and
# the dialog keeps the pad stack chosen before (OK below places its pads).
xdotool key space
wait_for 50 "no open dialog for the pad stack the second time" window_focused "^Open$"
xdotool type --delay 10 "$PADS"
xdotool key Return
wait_for 50 "no explorer for the pad stack the second time" window_named "^Exploring "
EXPLORER=$(xdotool search --name "^Exploring " 2>/dev/null | head -n 1)
focus_window "$EXPLORER"
within 100 explorer_ready || echo "note: the explorer's list was not seen ready for keys"
xdotool key Escape
wait_for 100 "Escape left the explorer open" explorer_gone
passed "Escape closed the explorer"
window_named "^Pad Matrix$" || fail "the Pad Matrix dialog went with the explorer"
focus_window "$DIALOG"
sleep 0.3
# From "..." on: Pad Pitch, Column Total, Column Pitch, Total Columns.
for value in 2.54 3 10 2; do
  xdotool key Tab
  sleep 0.15
  xdotool type --delay 10 "$value"
done
shoot
cp "$WORK/shot.png" "$WORK/dialog.png"
xdotool key Return
wait_for 50 "the Pad Matrix dialog stayed (a refusal?)" no_window_named "^Pad Matrix$"
focus_frame
# The cross hairs, which stay where the mouse leaves the view, go to its corner.
xdotool mousemove $((VX + 3)) $((VY + 3))
sleep 0.3
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.8
drawn=$(drawn_pixels)
set -- $(view_colour) 0
COLOUR=$1
blobs "$COLOUR" >"$WORK/blobs"
count=$(wc -l <"$WORK/blobs")
if [ "$count" -eq 6 ]; then
  passed "OK placed six pads ($drawn pixels of #$COLOUR)"
else
  failed "$count pads of #$COLOUR seen where six were placed: $(tr '\n' ';' <"$WORK/blobs")"
fi
columns=$(distinct 1 <"$WORK/blobs")
rows=$(distinct 2 <"$WORK/blobs")
if [ "$columns" -eq 2 ] && [ "$rows" -eq 3 ]; then
  passed "the pads stand in two columns of three"
else
  failed "the pads stand in $columns columns and $rows rows"
fi
# The columns lie 10 mm apart, the first and last pads of a column 2 x 2.54 mm.
wide=$(span 1 <"$WORK/blobs") high=$(span 2 <"$WORK/blobs")
if [ "$high" -gt 0 ] && [ $((wide * 100 / high)) -ge 180 ] && [ $((wide * 100 / high)) -le 215 ]; then
  passed "column pitch against the column's length: $wide to $high pixels (10 to 5.08 mm)"
else
  failed "column pitch against the column's length: $wide to $high pixels, not 10 to 5.08 mm"
fi
# Centred on the point where the mouse stood (the cursor snaps to the grid).
if [ "$count" -gt 0 ]; then
  cx=$(awk '{ s += $1 } END { print int(s / NR) }' "$WORK/blobs")
  cy=$(awk '{ s += $2 } END { print int(s / NR) }' "$WORK/blobs")
  dx=$((cx + VX - MIDX)) dy=$((cy + VY - MIDY))
  if [ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 8 ]; then
    passed "the matrix is centred on the editing cursor"
  else
    failed "the matrix's centre lies $dx,$dy pixels off the editing cursor"
  fi
fi
cp "$WORK/shot.png" "$WORK/pads.png"
# The matrix is one undo step: Undo takes its six pads out, Redo puts them back.
pads_seen() { shoot; [ "$(blobs "$COLOUR" | wc -l)" -eq "$1" ]; }
view_key BackSpace
if within 50 pads_seen 0; then
  passed "Undo took the six pads of the matrix out"
else
  failed "after Undo $(blobs "$COLOUR" | wc -l) pads are seen, not none"
fi
view_key shift+BackSpace
if within 50 pads_seen 6; then
  passed "Redo put the six pads of the matrix back"
else
  failed "after Redo $(blobs "$COLOUR" | wc -l) pads are seen, not six"
fi
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
within 50 view_as "$WORK/pads.png" || failed "after Redo the view is not as it was after the matrix"

# File, Save As: a new library and the symbol's name; our reader finds six pads.
LIBRARY="$WORK/Symbols.p3l"
open_save_dialog
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no name asked for the symbol" window_focused "^Save Symbol As$"
xdotool key ctrl+a
xdotool type --delay 10 DIP6
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Symbol As$"
wait_for 50 "no library written" test -s "$LIBRARY"
"$PROJECTGEN" pads "$LIBRARY" DIP6 >"$WORK/saved" || failed "the saved symbol could not be read"
if grep -qx "pads 6" "$WORK/saved"; then
  passed "the saved symbol holds six pads"
else
  failed "the saved symbol holds: $(tr '\n' ';' <"$WORK/saved")"
fi
# In world units: the columns 10 mm apart, a column's ends 2 x 2.54 mm.
grep '^pad ' "$WORK/saved" | awk '{ print $2, $3 }' >"$WORK/saved_pads"
saved_wide=$(span 1 <"$WORK/saved_pads") saved_high=$(span 2 <"$WORK/saved_pads")
if [ "$saved_wide" = 14400000 ] && [ "$saved_high" = 7315200 ]; then
  passed "the saved pads lie 10 mm and 2 x 2.54 mm apart"
else
  failed "the saved pads span $saved_wide by $saved_high units, not 14400000 by 7315200"
fi
# On the grid: the matrix's middle is the grid point the mouse stood on, a
# whole number of millimetres as every point of the new symbol's 1 mm grid,
# not the world point of the pixel beside it.
off_grid=$(awk '{ if (NR == 1 || $1 < lx) lx = $1; if (NR == 1 || $1 > hx) hx = $1
                  if (NR == 1 || $2 < ly) ly = $2; if (NR == 1 || $2 > hy) hy = $2 }
  END { mx = (lx + hx) / 2; my = (ly + hy) / 2
        print mx % 1440000, my % 1440000, mx, my }' "$WORK/saved_pads")
case "$off_grid" in
  "0 0 "*) passed "the matrix is centred on a grid point (${off_grid#0 0 })" ;;
  *) failed "the matrix's middle lies off the 1 mm grid (remainders and middle: $off_grid)" ;;
esac

# ---- Pad names ----------------------------------------------------------------------------------
# White pixels (the names' colour on the screen) in the 14 by 14 pixels about
# a pad's middle, and the pixels neither black nor white (the ghost, just
# above the cursor, and the grid's dots) in 20 by 20 about a point: in the
# last screenshot.
name_pixels() { count_colour $(($1 - 7)) $(($2 - 7)) 14 14 FFFFFF; }
ghost_pixels() { count_other $(($1 - 10)) $(($2 - 16)) 20 20 000000 FFFFFF; }
# Pad 1 shows no name (in a fresh screenshot): a poll's condition.
name_gone() { shoot && [ "$(name_pixels "$P1X" "$P1Y")" -lt 2 ]; }
# Pad 1 is the top left one (named left to right, top to bottom).
set -- $(awk '{ print $1 + $2, $1, $2 }' "$WORK/blobs" | sort -n | head -n 1)
P1X=$(($2 + VX)) P1Y=$(($3 + VY))
focus_frame
xdotool mousemove $((VX + cx - wide / 2 - 40)) $((VY + cy - high / 2 - 30))
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove $((VX + cx)) $((VY + cy))
sleep 0.2
xdotool mousemove $((VX + cx + wide / 2 + 40)) $((VY + cy + high / 2 + 30))
sleep 0.3
xdotool mouseup 1
sleep 0.6
choose_from_menu 177 Options n
wait_for 50 "no Name Pads dialog" window_focused "^Name Pads$"
focus_window "$(xdotool search --name "^Name Pads$" | head -n 1)"
xdotool type --delay 10 1
xdotool key Tab
xdotool type --delay 10 2
xdotool key Return
wait_for 50 "the Name Pads dialog stayed" no_window_named "^Name Pads$"
focus_frame
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.8
shoot
named=0
while read -r bx by area; do
  [ "$(name_pixels $((bx + VX)) $((by + VY)))" -ge 4 ] && named=$((named + 1))
done <"$WORK/blobs"
[ "$named" -eq 6 ] && passed "Name Pad(s)... named the six pads: each shows its name" ||
  failed "$named of six pads show a name after Name Pad(s)..."
GX=$((P1X + 60)) GY=$((P1Y - 40))
before=$(ghost_pixels "$GX" "$GY")
cp "$WORK/shot.png" "$WORK/named.png"

# A click on pad 1's name offers the pad and its label; "Label" takes it up.
# The name's ghost is moved twice, to a first place F and then to GX, GY, far
# enough apart that neither's box meets the other's cross-hair lines: each
# move erases the ghost where it stood, so after the second F shows nothing.
FX=$((GX + 90)) FY=$((GY - 40))
beforeF=$(ghost_pixels "$FX" "$FY")
# Whether, in a fresh screenshot, the ghost's box about X Y holds at least N
# pixels: ghost_at X Y N.
ghost_at() { shoot && [ "$(ghost_pixels "$1" "$2")" -ge "$3" ]; }
xdotool mousemove "$P1X" "$P1Y"
sleep 0.3
xdotool click 1
sleep 0.6
xdotool mousemove $((P1X + 37)) $((P1Y + 31))
sleep 0.3
xdotool click 1
wait_for 50 "the name was not taken up: nothing left pad 1" name_gone
xdotool mousemove "$FX" "$FY"
if poll_for 100 ghost_at "$FX" "$FY" $((beforeF + 3)); then
  passed "the name's ghost follows the mouse to its first place ($(ghost_pixels "$FX" "$FY") pixels, $beforeF before)"
else
  failed "no ghost of the name at its first place ($(ghost_pixels "$FX" "$FY") pixels, $beforeF before)"
fi
cp "$WORK/shot.png" "$WORK/ghost_first.png"
xdotool mousemove "$GX" "$GY"
poll_for 100 ghost_at "$GX" "$GY" $((before + 3))
cp "$WORK/shot.png" "$WORK/ghost.png"
ghost=$(ghost_pixels "$GX" "$GY") left=$(name_pixels "$P1X" "$P1Y") first=$(ghost_pixels "$FX" "$FY")
if [ "$ghost" -ge $((before + 3)) ] && [ "$left" -lt 2 ]; then
  passed "pad 1's name taken up rides on the cursor as a ghost ($ghost ghost pixels, $before before)"
else
  failed "no ghost of the name at the cursor ($ghost pixels, $before before) or the name stayed on its pad ($left)"
fi
if [ "$first" -le "$beforeF" ]; then
  passed "moved on, the ghost is erased from its first place ($first pixels there, $beforeF before)"
else
  failed "the ghost stays drawn at its first place after the second move ($first pixels there, $beforeF before)"
fi
# A click puts it down: the pad shows its name again and the ghost is gone.
name_down() { shoot && [ "$(name_pixels "$P1X" "$P1Y")" -ge 4 ] && [ "$(ghost_pixels "$GX" "$GY")" -le "$before" ]; }
xdotool click 1
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
poll_for 100 name_down
back=$(name_pixels "$P1X" "$P1Y") after=$(ghost_pixels "$GX" "$GY")
if [ "$back" -ge 4 ] && [ "$after" -le "$before" ]; then
  passed "a click put the name down: pad 1 shows it again and no ghost is left"
else
  failed "after the click pad 1 shows $back name pixels and $after ghost pixels stay ($before before)"
fi

cp "$WORK/ghost.png" "$WORK/shot.png"
finish_checks
