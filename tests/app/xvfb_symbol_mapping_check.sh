#!/bin/sh
# Giving a board's components their footprints as a designer does, checked
# on a private X server by the pixels of screenshots. pl3_projectgen writes a
# board whose imported netlist names C1, R1, R2, R3, R10 and U1 (R1 mapped,
# R3 placed, net "SIG" joining pin 1 of R2 and R3) and a library of the PCB
# symbols "RES" (pads 1, 2) and "SOT23" (pads 1 to 3). The board is opened
# through the explorer; then, with the keys and the mouse:
#   - "s" over the board opens "Insert Symbol": the unplaced components in
#     designator order, seen through the type-ahead (c, r, r, r, u move the
#     highlight one row down each: C1, R1, R2, R10, U1); R1 shows its symbol;
#     C1 shows its "NAME" from the netlist;
#   - U1, "Map..." and SOT23 chosen in the open dialog and the explorer:
#     "Incompatible Footprint" shows the names green, and pin 4 red in the
#     netlist's list alone; U1 stays unmapped;
#   - R2, "Map..." and RES: "Map all unplaced symbols of this type?" answered
#     Yes maps R10, of the same "NAME", too: both rows show the symbol;
#   - "Place": the symbol follows the mouse, pulling the rubber band to R3's
#     pad, and a click puts it down, drawn at once;
#   - "s" again: R2 is gone from the list, which starts at R10, where R2 stood.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_symbol_mapping_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_symbol_mapping_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_symbol_mapping_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_symbol_mapping_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_mapping_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Mapping.p3p"
LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" mapping "$PROJECT" Main "$LIBRARY" >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ _ R3X R3Y <<EOF
$(grep '^pad R3 ' "$WORK/layout")
EOF
[ -n "${R3Y:-}" ] || fail "the test project does not hold the view and pad expected"

HIGHLIGHT=0078D7
PAD=FF0000
ROW=16

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
PADX=$(screen_x "$R3X") PADY=$(screen_y "$R3Y")
echo "view ${VW}x${VH} at $VX,$VY; R3's pad 1 at $PADX,$PADY"

# Opens "Insert Symbol" with "s" over the board; sets DIALOG, D_X, D_Y, D_WIDTH, D_HEIGHT.
open_insert_symbol() {
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  sleep 0.3
  xdotool key s
  within 100 window_named "^Insert Symbol$" || return 1
  sleep 0.8
  DIALOG=$(xdotool search --name "^Insert Symbol$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
  focus_window "$DIALOG"
}
# The top row of the list's highlight band, read down a column clear of the
# texts (the end of the "Value" column, right of the short values); empty when
# none shows.
band_top() {
  shoot
  convert "$WORK/shot.png" -crop "1x${D_HEIGHT}+$((D_X + D_WIDTH * 67 / 100))+${D_Y}" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ]+' -v c="#$HIGHLIGHT" 'NR > 1 && index($0, c) { print $2 + 0; exit }'
}
# Pixels of a part of the last screenshot (x y w h) for which the ImageMagick
# expression holds (r, g and b from 0 to 1).
count_where() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fx "$5 ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
# Text pixels of the row whose top is $1 in the list's last column: dark on
# a row not selected ($2 dark), white on the selected one ($2 light).
symbol_text() {
  if [ "$2" = dark ]; then
    count_where $((D_X + D_WIDTH * 72 / 100)) "$1" $((D_WIDTH * 22 / 100)) $((ROW - 2)) "r < 0.6 && g < 0.6 && b < 0.6"
  else
    count_where $((D_X + D_WIDTH * 72 / 100)) "$1" $((D_WIDTH * 22 / 100)) $((ROW - 2)) "r > 0.6 && b > 0.9"
  fi
}
GREEN="g > 0.95 && r < 0.85 && b < 0.85"
RED="r > 0.95 && g < 0.85 && b < 0.85"
# Chooses the library's item (its place in the explorer's list: 1 RES, 2 SOT23)
# for "Map..." of the selected component; the list holds the keyboard.
map_selected() {
  focus_window "$DIALOG"
  xdotool key Tab
  sleep 0.2
  xdotool key space
  within 50 window_focused "^Open$" || return 1
  xdotool type --delay 10 "$LIBRARY"
  xdotool key Return
  within 50 window_named "^Exploring " || return 1
  sleep 0.5
  n=0
  while [ "$n" -lt "$1" ]; do
    xdotool key Down
    sleep 0.2
    n=$((n + 1))
  done
  xdotool key Return
  within 50 explorer_gone
}
# The keyboard back to the list after a button of the dialog had it.
list_focus() {
  focus_window "$DIALOG"
  xdotool key shift+Tab
  sleep 0.2
}

# ---- The list in designator order --------------------------------------------------------------
open_insert_symbol || fail "\"s\" over the board opened no \"Insert Symbol\""
echo "the dialog: ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y"
TOPS=$(band_top)
for key in r r r u; do
  xdotool key "$key"
  sleep 0.3
  TOPS="$TOPS $(band_top)"
done
set -- $TOPS
if [ $# -eq 5 ] && [ $(($2 - $1)) -eq $ROW ] && [ $(($3 - $2)) -eq $ROW ] && [ $(($4 - $3)) -eq $ROW ] &&
  [ $(($5 - $4)) -eq $ROW ]; then
  passed "the list reads C1, R1, R2, R10, U1: c, r, r, r, u step the highlight down one row each"
else
  failed "the highlight did not step down one row at a time (rows at $TOPS)"
fi
C1ROW=${1:-0} R1ROW=${2:-0} R2ROW=${3:-0} U1ROW=${5:-0}
shoot
r1=$(symbol_text "$((D_Y + R1ROW + 1))" dark)
c1=$(symbol_text "$((D_Y + C1ROW + 1))" dark)
if [ "${r1:-0}" -gt 10 ] && [ "${c1:-1}" -eq 0 ]; then
  passed "R1 shows the symbol it is mapped to, C1 none ($r1 text pixels)"
else
  failed "the symbol column shows $r1 text pixels for R1, $c1 for C1"
fi
c1name=$(count_where $((D_X + D_WIDTH * 27 / 100)) "$((D_Y + C1ROW + 1))" $((D_WIDTH * 20 / 100)) $((ROW - 2)) \
  "r < 0.6 && g < 0.6 && b < 0.6")
[ "${c1name:-0}" -gt 10 ] && passed "C1 shows its name from the netlist ($c1name text pixels)" ||
  failed "C1's name column is empty"

# ---- U1 and a footprint without its pin 4 ----------------------------------------------------------
map_selected 2 || failed "no open dialog or explorer for \"Map...\""
if within 100 window_named "^Incompatible Footprint$"; then
  sleep 0.5
  FOOT=$(xdotool search --name "^Incompatible Footprint$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$FOOT" | sed 's/^/F_/')"
  shoot
  HALF=$((F_WIDTH / 2))
  green=$(count_where "$F_X" "$F_Y" "$F_WIDTH" "$F_HEIGHT" "$GREEN")
  redleft=$(count_where "$F_X" "$F_Y" "$HALF" "$F_HEIGHT" "$RED")
  redright=$(count_where $((F_X + HALF)) "$F_Y" "$HALF" "$F_HEIGHT" "$RED")
  echo "Incompatible Footprint: ${F_WIDTH}x${F_HEIGHT}; $green green, $redleft red left, $redright red right"
  if [ "${green:-0}" -gt 30 ] && [ "${redright:-0}" -gt 5 ] && [ "${redleft:-1}" -eq 0 ]; then
    passed "\"Incompatible Footprint\" shows the names in green and the netlist's pin 4 in red"
  else
    failed "the names of \"Incompatible Footprint\" are not coloured as expected"
  fi
  focus_window "$FOOT"
  xdotool key Return
  within 50 window_gone "^Incompatible Footprint$" || failed "\"Incompatible Footprint\" stayed after Enter"
else
  failed "no \"Incompatible Footprint\" for a footprint without pin 4"
fi
sleep 0.3
shoot
u1=$(symbol_text "$((D_Y + U1ROW + 1))" light)
[ "${u1:-1}" -eq 0 ] && passed "U1 stays unmapped" || failed "U1 shows a symbol ($u1 text pixels)"

# ---- R2 mapped, then placed ---------------------------------------------------------------------------
list_focus
xdotool key r
sleep 0.2
xdotool key r
sleep 0.3
[ "$(band_top)" = "$R2ROW" ] || failed "r, r did not come to R2"
map_selected 1 || failed "no open dialog or explorer for \"Map...\" of R2"
# R10 carries the same "NAME": the question maps both.
if within 50 window_named "^Symbol Assignation$"; then
  focus_window "$(xdotool search --name "^Symbol Assignation$" | head -n 1)"
  xdotool key Return
  within 50 window_gone "^Symbol Assignation$" || failed "the question stayed after Enter (Yes)"
else
  failed "no \"Map all unplaced symbols of this type?\" for R2, whose name R10 shares"
fi
sleep 0.5
shoot
r2=$(symbol_text "$((D_Y + R2ROW + 1))" light)
r10=$(symbol_text "$((D_Y + R2ROW + ROW + 1))" dark)
[ "${r2:-0}" -gt 10 ] && passed "R2 shows RES once mapped ($r2 text pixels)" || failed "R2's row shows no symbol"
[ "${r10:-0}" -gt 10 ] && passed "R10 is mapped with it ($r10 text pixels)" || failed "R10's row shows no symbol"

list_focus
xdotool key Return
within 50 window_gone "^Insert Symbol$" || failed "\"Place\" did not close the dialog"
focus_frame
# Pixels of the symbol's pads (the ghost's outlines or the placed pads' red)
# in the 100 x 50 box about a screen point.
pads_near() { count_colour $(($1 - 50)) $(($2 - 25)) 100 50 "$PAD"; }
P1X=$((VX + 100)) P1Y=$((VY + 200))
P2X=$((VX + 150)) P2Y=$((VY + 250))
xdotool mousemove "$P1X" "$P1Y"
sleep 0.5
shoot
first=$(pads_near "$P1X" "$P1Y")
# The rubber band from the ghost's pad 1 to R3's pad, halfway between: the
# yellow pixels in a box there, where only the grid's dots stay once the
# symbol has moved on (the cross hair is white).
MIDX=$(((P1X - 20 + PADX) / 2)) MIDY=$(((P1Y + PADY) / 2))
lit() { count_where $((MIDX - 10)) $((MIDY - 10)) 20 20 "r > 0.9 && g > 0.9 && b < 0.5"; }
band=$(lit)
xdotool mousemove "$P2X" "$P2Y"
sleep 0.5
shoot
second=$(pads_near "$P2X" "$P2Y")
left=$(pads_near "$P1X" "$P1Y")
band=$((band - $(lit)))
echo "ghost pixels: $first at the first point, $second at the second, $left left behind; band $band"
if [ "${first:-0}" -gt 40 ] && [ "${second:-0}" -gt 40 ] && [ "${left:-99}" -lt 10 ]; then
  passed "the symbol follows the mouse"
else
  failed "no ghost following the mouse"
fi
[ "${band:-0}" -gt 8 ] && passed "the rubber band runs from the symbol's pin to R3's pad" ||
  failed "no rubber band between the symbol and R3's pad"
xdotool click 1
sleep 0.5
# Off the view, where it neither pans nor covers the symbol.
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
shoot
placed=$(pads_near "$P2X" "$P2Y")
if [ "${placed:-0}" -gt $((second * 2)) ]; then
  passed "a click puts the symbol down, drawn at once ($placed pad pixels)"
else
  failed "nothing drawn where the symbol was put ($placed pad pixels, the ghost had $second)"
fi

# ---- R2 has left the list ------------------------------------------------------------------------------
if open_insert_symbol; then
  start=$(band_top)
  [ "$start" = "$R2ROW" ] && passed "the list starts at R10, in R2's row" ||
    failed "the list starts at row $start, not R2's $R2ROW"
  xdotool key r
  sleep 0.3
  xdotool key r
  sleep 0.3
  second=$(band_top)
  [ "$second" = "$R2ROW" ] && passed "R2 is no longer listed: r, r come back to R10" ||
    failed "r, r from R10 came to row $second"
  xdotool key Escape
  within 50 window_gone "^Insert Symbol$" || failed "Escape did not close \"Insert Symbol\""
else
  failed "\"s\" opened no \"Insert Symbol\" the second time"
fi
shoot
finish_checks
