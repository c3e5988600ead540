#!/bin/sh
# Net names in hand and Fit To Window on the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1 wired, packaged, net names
# VIN, VOUT and GND), on a private X server, checked by the pixels of
# screenshots and by the saved design listed before and after (pl3_projectgen
# listing: each net name's "labeltext" line says where its text stands).
#   - "Insert", "Net Name...", a click on the GND wire, a name typed, the
#     mouse moved on: the name in hand (its ghost) is drawn as the click then
#     puts it down, the same pixels where it lands;
#   - "Edit", "Edit", a click on the VIN name's text and a click two steps
#     left and three up: the text in hand is drawn where the mouse takes it,
#     as it is put down there, and the saved text stands there while the name
#     stays on its wire;
#   - C1 moved an inch down (a click on its body, twenty Down keys, Enter)
#     and "View", "Fit To Window": the whole page is in the view with the
#     texts the symbols show, the designators above R1 and R2 and C1's value
#     below it.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_net_name_view_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_net_name_view_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_net_name_view_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_net_name_view_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
PIXELS=$((STEP / ZOOM))
TEXT=808000  # the colour the schematic draws net names and symbol texts in
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}
# The pixels of a box of a screenshot drawn in the text colour, as a mask,
# but for the cross-hair's row and column through the mouse at (MOUSEX,
# MOUSEY), which the cursor's shape before and after a click crosses
# differently: text_mask FILE X Y W H OUT.
text_mask() {
  row=$((MOUSEY - $3)) column=$((MOUSEX - $2))
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "#$TEXT" -fill white -opaque "#$TEXT" \
    -fill black -draw "rectangle 0,$((row - 1)) $4,$((row + 1))" -draw "rectangle $((column - 1)),0 $((column + 1)),$5" \
    "$6" 2>/dev/null
}
# The ghost in hand at the mouse, its last picture kept as ghost.png, and a
# click that puts it down without moving, its picture kept as placed.png:
# then the pixels of a box about where it lands that are text in one
# picture and not in the other (DIFFER), against the text's own pixels once
# put down (INK); the cursor's own marks differ between the two and are not
# text: ghost_and_placed X Y W H.
ghost_and_placed() {
  shoot
  within 50 view_still
  cp "$WORK/shot.png" "$WORK/ghost.png"
  xdotool click 1
  sleep 0.4  # the click's drawing has nothing to wait on but the next picture
  shoot
  within 50 view_still
  cp "$WORK/shot.png" "$WORK/placed.png"
  text_mask "$WORK/ghost.png" "$@" "$WORK/ghost-text.png"
  text_mask "$WORK/placed.png" "$@" "$WORK/placed-text.png"
  DIFFER=$(compare -metric AE "$WORK/ghost-text.png" "$WORK/placed-text.png" null: 2>&1 | sed 's/[^0-9].*//')
  INK=$(count_colour "$@" "$TEXT")
}

# The text in hand, its ghost held with the mouse at (X, Y) and put down by a
# click there, judged in the box W x H about it: drawn as it is put down
# when no more than a quarter of the text's pixels differ, and at least
# MINIMUM of them drawn: in_hand_drawn_as_put_down WHAT X Y W H MINIMUM.
in_hand_drawn_as_put_down() {
  held=$1 MOUSEX=$2 MOUSEY=$3
  ghost_and_placed $(($2 - $4 / 2)) $(($3 - 15)) "$4" "$5"
  if [ "${INK:-0}" -gt "$6" ] && [ "${DIFFER:-999}" -le $((INK / 4)) ]; then
    passed "$held in hand is drawn as it is put down ($DIFFER of its $INK pixels differ)"
  else
    failed "$held in hand is not drawn as it is put down ($DIFFER of its $INK pixels differ)"
  fi
}

# ---- A new net name in hand -------------------------------------------------------------------
set -- $(layout_point part R1)
NX=$1 NY=$(($2 + 2 * PIXELS))
choose_from_menu 211 Insert n
click_at "$NX" "$NY"
if within 50 window_named "^Net Name$"; then
  focus_window "$(xdotool search --name "^Net Name$" | head -n 1)"
  xdotool key ctrl+a
  xdotool type --delay 20 "NOISE"
  xdotool key Return
  within 50 window_gone "^Net Name$" || failed "\"Net Name\" stayed after Enter"
  focus_frame
  # Its text taken six steps right and ten down, into the empty page.
  PX=$((NX + 6 * PIXELS)) PY=$((NY + 10 * PIXELS))
  glide "$NX" "$NY" "$PX" "$PY"
  in_hand_drawn_as_put_down "the new net name" "$PX" "$PY" 80 25 20
else
  failed "a click on the GND wire with \"Net Name...\" asked for no name"
fi
mouse_off_view
saved_as named
grep -q '^label netname .* NOISE$' "$WORK/named" || failed "the new net name was not saved"

# ---- The text of the VIN name in hand ----------------------------------------------------------
# The name's text stands a step right of its point and one above.
set -- $(layout_point net VIN)
TX=$(($1 + PIXELS + 4)) TY=$(($2 - PIXELS))
choose_from_menu 109 Edit e
click_at "$TX" "$TY"
set -- $(pointer_at)
# Into the empty page between the two designators.
MX=$(($1 - 2 * PIXELS)) MY=$(($2 - 3 * PIXELS))
glide "$1" "$2" "$MX" "$MY"
in_hand_drawn_as_put_down "the VIN text" "$MX" "$MY" 60 25 10
mouse_off_view
saved_as moved
label_of() { awk -v w="$1" '$1 == w && $NF == "VIN" { print $3, $4 }' "$2"; }
set -- $(label_of labeltext "$WORK/named") $(label_of labeltext "$WORK/moved")
if [ $# -eq 4 ] && [ "$3" -eq $(($1 - 2 * STEP)) ] && [ "$4" -eq $(($2 - 3 * STEP)) ]; then
  passed "the VIN text is saved two steps left and three up of where it stood"
else
  failed "the VIN text is not saved where it was put down (before, then after: $*)"
fi
if [ "$(label_of label "$WORK/named")" = "$(label_of label "$WORK/moved")" ]; then
  passed "the VIN name stays on its wire"
else
  failed "the VIN name left its point on the wire"
fi

# ---- Fit To Window ----------------------------------------------------------------------------
set -- $(layout_point body C1)
choose_from_menu 109 Edit e
click_at "$1" "$2"
for step in $(seq 1 20); do
  xdotool key Down
  sleep 0.05  # a person's pace on the key
done
xdotool key Return
sleep 0.4
mouse_off_view
saved_as lowered
choose_from_menu 348 View f
# The fit puts the mouse on the view's middle: the hand takes it off again.
xdotool mousemove $((VX + 10)) $((VY + 10))
sleep 0.3  # a person's pace: the view sees the mouse before it leaves
mouse_off_view
# The rows of the view where the symbols' bodies (green) start and end, and
# the text drawn above the first and below the last.
rows_of() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage txt:- 2>/dev/null |
    awk -F'[,: ]+' -v c="#$1" 'NR > 1 && index($0, c) { print $2 }' | sort -n
}
BODIES=$(rows_of 00FF00)
FIRST=$(echo "$BODIES" | head -n 1) LAST=$(echo "$BODIES" | tail -n 1)
ABOVE=$(count_colour "$VX" "$VY" "$VW" "${FIRST:-0}" "$TEXT")
BELOW=$(count_colour "$VX" $((VY + ${LAST:-0} + 1)) "$VW" $((VH - ${LAST:-0} - 1)) "$TEXT")
echo "after Fit To Window the bodies run from row ${FIRST:-?} to ${LAST:-?} of the view; text above them: $ABOVE, below: $BELOW"
if [ "${ABOVE:-0}" -gt 40 ]; then
  passed "Fit To Window shows the designators above R1 and R2"
else
  failed "Fit To Window cuts off the designators above R1 and R2"
fi
if [ "${BELOW:-0}" -gt 40 ]; then
  passed "Fit To Window shows C1's value below it"
else
  failed "Fit To Window cuts off C1's value below it"
fi
finish_checks
