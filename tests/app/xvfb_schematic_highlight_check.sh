#!/bin/sh
# "Highlight Net" in a schematic window, checked on a private X server by the
# pixels of screenshots: a wire drawn in a new schematic; Tab (the
# schematic's "Highlight Net") with the mouse on the wire shows the wire
# colour pop-up at the mouse; its second item ("Wire Colour 2") chosen, the
# wire is drawn in that colour; Tab far from any wire changes nothing.
#   usage: xvfb_schematic_highlight_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_highlight_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_schematic_highlight_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The view's commonest colour other than the background, "RRGGBB count".
wire_colour() {
  shoot
  view_colour
}
# The pop-up's face colour in a block right of and below the point x y.
popup_shown() {
  shoot
  [ "$(count_colour $(($1 + 4)) $(($2 + 4)) 30 20 F0F0F0)" -gt 100 ] ||
    [ "$(count_colour $(($1 + 4)) $(($2 + 4)) 30 20 0078D7)" -gt 100 ]
}
# Moves the mouse off the view so its cross hairs leave it.
mouse_away() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.5
}

start_xvfb
start_program
new_schematic
echo "passed: New Schematic made a schematic window (view ${VW}x${VH} at $VX,$VY)"

MIDY=$((VY + VH / 2))
LEFT=$((VX + VW / 5))
RIGHT=$((VX + 4 * VW / 5))
draw_schematic_wire "$LEFT" "$MIDY" "$RIGHT" "$MIDY"
mouse_away
set -- $(wire_colour) 0
BEFORE=$1 BEFORE_COUNT=${2:-0}
[ "$BEFORE_COUNT" -gt 100 ] || fail "no wire drawn in the view ($BEFORE_COUNT pixels)"
# The wire's ends snap to the fine grid: the row it was drawn on.
MIDY=$(wire_row "$MIDY")
[ -n "$MIDY" ] || fail "no wire drawn across the view's middle column"
# A point of the wire away from its ends (whose hot-spot squares share its colour).
ONWIRE=$(((LEFT + RIGHT) / 2 - VW / 10))
# A short column across the wire there (the cross hairs stay where the mouse
# left the view).
across() { count_colour "$ONWIRE" $((MIDY - 12)) 1 25 "$1"; }
[ "$(across "$BEFORE")" -gt 4 ] || fail "the wire does not cross $ONWIRE,$MIDY"
echo "passed: a wire was drawn in #$BEFORE ($BEFORE_COUNT pixels)"

# Tab far from the wire: a beep, no pop-up, the wire as it was.
focus_frame
FARX=$((VX + VW / 2)) FARY=$((VY + VH / 8))
xdotool mousemove "$FARX" "$FARY"
sleep 0.4
xdotool key Tab
sleep 1
popup_shown "$FARX" "$FARY" && fail "a pop-up opened far from every wire"
mouse_away
set -- $(wire_colour) 0
[ "$1" = "$BEFORE" ] || fail "Highlight Net far from the wire changed the view (#$1)"
echo "passed: Highlight Net far from the wire changed nothing"

# Tab on the wire: the pop-up at the mouse; Down twice and Enter choose
# "Wire Colour 2".
focus_frame
ONX=$((VX + VW / 2))
xdotool mousemove "$ONX" "$MIDY"
sleep 0.4
xdotool key Tab
wait_for 100 "no wire colour pop-up at the mouse" popup_shown "$ONX" "$MIDY"
cp "$WORK/shot.png" "$WORK/popup.png"
echo "passed: Highlight Net on the wire showed the colour pop-up"
xdotool key Down Down Return
sleep 1
mouse_away
set -- $(wire_colour) 0
AFTER=$1 AFTER_COUNT=${2:-0}
[ "$AFTER" != "$BEFORE" ] || fail "the wire kept its colour #$BEFORE"
[ "$AFTER_COUNT" -gt $((BEFORE_COUNT / 2)) ] || fail "the wire is mostly gone (#$AFTER, $AFTER_COUNT pixels)"
[ "$(across "$AFTER")" -gt 4 ] && [ "$(across "$BEFORE")" -eq 0 ] || fail "the wire is not #$AFTER across $ONWIRE"
# Only the outlines of the hot-spot squares keep the old colour.
LEFTOVER=$(count_colour "$VX" "$VY" "$VW" "$VH" "$BEFORE")
[ "$LEFTOVER" -lt $((BEFORE_COUNT / 4)) ] || fail "much of the wire kept #$BEFORE ($LEFTOVER pixels)"
echo "passed: the wire is drawn in #$AFTER now ($AFTER_COUNT pixels, $LEFTOVER of #$BEFORE left)"
finish_checks
