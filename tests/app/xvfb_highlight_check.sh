#!/bin/sh
# Net highlighting as a designer sees it, checked on a private X server by
# the pixels of screenshots. A project made by pl3_projectgen (a board whose
# first two tracks cross on the top layer and whose third lies on the bottom
# layer) is opened through "File", "Open General..." and the explorer; then,
# with the mouse and keys through xdotool:
#   - Ctrl+Tab (Highlight Copper) over the vertical track draws both
#     crossing top tracks in the highlight colour, and leaves the bottom
#     layer's track in its own colour;
#   - Ctrl+Tab again switches the highlight off: the tracks take their own
#     colour back;
#   - a second project's board (pl3_projectgen netboard: pads R1 to R4, R3
#     and R4 making net "GND"), opened beside the first: "Tools", "Highlight
#     Net" takes up the tool and a click on R3's pad draws R3's and R4's pads
#     in the highlight colour, R1's in its own; the tool stays in hand, and a
#     click on R4's pad switches the net off.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_highlight_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_highlight_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_highlight_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_highlight_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_highlight_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Highlight.p3p"
"$PROJECTGEN" write "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
# The first track runs across the view, the second down it across the first,
# the third, on the bottom layer, across its lower part.
read -r _ _ _ AY _ _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 1p)
EOF
read -r _ _ TX _ _ TY2 THALF <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 2p)
EOF
read -r _ _ _ BY _ _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 3p)
EOF
[ -n "${TY2:-}" ] && [ -n "${BY:-}" ] && [ -n "${AY:-}" ] || fail "the test project does not hold the tracks expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
TRACKX=$(screen_x "$TX")
ACROSSY=$(screen_y "$AY")
BOTTOMY=$(screen_y "$BY")
HALF=$((THALF / ZOOM))
[ "$HALF" -ge 1 ] || HALF=1
# Boxes on the vertical track, on the track across it and on the bottom
# track, each clear of the others.
TOPBOX="$((TRACKX - HALF)) $((VY + 60)) $((2 * HALF + 1)) 40"
ACROSSBOX="$((VX + 30)) $((ACROSSY - HALF)) 40 $((2 * HALF + 1))"
BOTTOMBOX="$((VX + 30)) $((BOTTOMY - HALF)) 40 $((2 * HALF + 1))"
mouse_off() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
mouse_off
shoot
within 30 view_still || echo "note: the opened board's view did not stand still"
TRACK=$(pixel_colour "$TRACKX" $((VY + 80)))
BOTTOM=$(pixel_colour $((VX + 50)) "$BOTTOMY")
echo "view ${VW}x${VH} at $VX,$VY; the vertical track at x $TRACKX (#$TRACK), the bottom one at y $BOTTOMY (#$BOTTOM)"
[ -n "$TRACK" ] && [ "$TRACK" != 000000 ] || fail "the opened board does not show its vertical track"
[ -n "$BOTTOM" ] && [ "$BOTTOM" != 000000 ] || fail "the opened board does not show its bottom track"
topOwn=$(count_colour $TOPBOX "$TRACK")
acrossOwn=$(count_colour $ACROSSBOX "$TRACK")
bottomOwn=$(count_colour $BOTTOMBOX "$BOTTOM")
echo "own colour pixels: vertical $topOwn, across $acrossOwn, bottom $bottomOwn"
# Lit: the middle of the vertical track shows another colour than its own,
# over most of its box.
lit() {
  shoot
  LIT=$(pixel_colour "$TRACKX" $((VY + 80)))
  [ -n "$LIT" ] && [ "$LIT" != "$TRACK" ] && [ "$LIT" != 000000 ] &&
    [ "$(count_colour $TOPBOX "$LIT")" -ge $((topOwn * 9 / 10)) ]
}
unlit() { shoot && [ "$(count_colour $TOPBOX "$TRACK")" -ge $((topOwn * 9 / 10)) ]; }

focus_frame
# A person's pace: the view sees the mouse over the track before the key,
# and the key is taken before the mouse leaves; lit and unlit wait for what
# it did.
xdotool mousemove "$TRACKX" $((VY + 80))
sleep 0.3
xdotool key ctrl+Tab
sleep 0.3
mouse_off
if within 30 lit; then
  passed "Highlight Copper draws the vertical track in the highlight colour (#$LIT)"
  if [ "$(count_colour $ACROSSBOX "$LIT")" -ge $((acrossOwn * 9 / 10)) ] && [ "$acrossOwn" -gt 0 ]; then
    passed "the top track touching it is highlighted with it"
  else
    failed "the track across the vertical one is not highlighted ($(count_colour $ACROSSBOX "$LIT") of $acrossOwn pixels in #$LIT)"
  fi
  if [ "$(count_colour $BOTTOMBOX "$BOTTOM")" -ge $((bottomOwn * 9 / 10)) ]; then
    passed "the bottom layer's track keeps its own colour"
  else
    failed "the bottom layer's track changed colour ($(count_colour $BOTTOMBOX "$BOTTOM") of $bottomOwn pixels of #$BOTTOM left)"
  fi
  xdotool mousemove "$TRACKX" $((VY + 80))
  sleep 0.3
  xdotool key ctrl+Tab
  sleep 0.3
  mouse_off
  if within 30 unlit; then
    passed "Highlight Copper again switches the highlight off"
  else
    failed "the vertical track did not take its own colour back ($(count_colour $TOPBOX "$TRACK") of $topOwn pixels)"
  fi
else
  failed "Ctrl+Tab over the track drew no highlight (#$(pixel_colour "$TRACKX" $((VY + 80))) at the track)"
fi

# ---- "Tools", "Highlight Net" on a board of named nets ----------------------
NETS="$WORK/Nets.p3p"
"$PROJECTGEN" netboard "$NETS" Main >"$WORK/netlayout" || fail "the second test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/netlayout")
EOF
pad_at() {
  set -- $(grep "^pad $1 " "$WORK/netlayout")
  echo "$(screen_x "$3") $(screen_y "$4")"
}
read -r P1X P1Y <<EOF
$(pad_at R1)
EOF
read -r P3X P3Y <<EOF
$(pad_at R3)
EOF
read -r P4X P4Y <<EOF
$(pad_at R4)
EOF
# File (after the maximised board's icon), Open General..., the project's
# board from the explorer.
open_file_menu document
xdotool key g
wait_for 50 "no open dialog for the second project" window_focused "^Open$"
xdotool type --delay 10 "$NETS"
xdotool key Return
wait_for 50 "no explorer for the second project" window_named "^Exploring "
open_first_explorer_item
mouse_off
shoot
within 30 view_still || echo "note: the second board's view did not stand still"
PAD=$(pixel_colour "$P1X" "$P1Y")
echo "the second board: pads R1 $P1X,$P1Y (#$PAD), R3 $P3X,$P3Y (#$(pixel_colour "$P3X" "$P3Y")), R4 $P4X,$P4Y"
[ -n "$PAD" ] && [ "$PAD" != 000000 ] && [ "$(pixel_colour "$P3X" "$P3Y")" = "$PAD" ] ||
  fail "the second board does not show its pads in one colour"
pads_lit() {
  shoot
  LIT=$(pixel_colour "$P3X" "$P3Y")
  [ -n "$LIT" ] && [ "$LIT" != "$PAD" ] && [ "$LIT" != 000000 ] && [ "$(pixel_colour "$P4X" "$P4Y")" = "$LIT" ]
}
pads_unlit() {
  shoot
  [ "$(pixel_colour "$P3X" "$P3Y")" = "$PAD" ] && [ "$(pixel_colour "$P4X" "$P4Y")" = "$PAD" ]
}
# A click with the tool in hand: the mouse moves onto the point first, so
# that the view's cursor is there when the button goes down.
tool_click() {
  # A hand's pace: the mouse arrives, rests, clicks; what the click lights
  # is waited for by the caller.
  xdotool mousemove $(($1 + 3)) $(($2 + 3))
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.3
  mouse_off
}
open_tools_menu
xdotool key h
wait_for 50 "the Tools menu stayed after its key" menu_gone "$TOOLS"
tool_click "$P3X" "$P3Y"
if within 30 pads_lit; then
  passed "a click on R3's pad with \"Highlight Net\" from the menu draws GND's pads in the highlight colour (#$LIT)"
  [ "$(pixel_colour "$P1X" "$P1Y")" = "$PAD" ] && passed "R1's pad, on no net, keeps its colour" ||
    failed "R1's pad changed colour (#$(pixel_colour "$P1X" "$P1Y"))"
  tool_click "$P4X" "$P4Y"
  if within 30 pads_unlit; then
    passed "the tool stays in hand: a click on R4's pad switches the net's highlight off"
  else
    failed "a second click on the net's pad left it lit (#$(pixel_colour "$P3X" "$P3Y"))"
  fi
else
  failed "a click on R3's pad with \"Highlight Net\" from the menu highlighted nothing (#$(pixel_colour "$P3X" "$P3Y"))"
fi

shoot
finish_checks
