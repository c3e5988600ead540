#!/bin/sh
# Macro blocks as a designer makes and uses them, checked on a private X
# server by the pixels of screenshots. A project made by pl3_projectgen (a
# board of two placed symbols R1 and R2 on net "SIG", joined by a track, a
# second track below) is opened through the explorer; then, with the mouse
# and keys through xdotool:
#   - a rubber band selects everything; "Selection", "Create Macro Block..."
#     opens "New Macro Block", whose preview shows the block's copper on black;
#     the name "Amp" and Enter make the block;
#   - the selection again and Delete take the originals off the board;
#   - "Insert", "Macro Block..." opens "Insert Macro Block" with "Amp" and its
#     preview; Enter pastes it: its ghost follows the mouse about the cursor;
#   - a click places the copy, drawn filled where the ghost was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_macro_block_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_macro_block_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_macro_block_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_macro_block_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_macro_block_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Blocks.p3p"
"$PROJECTGEN" macroblock "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ _ R1X R1Y <<EOF
$(grep '^pad R1 ' "$WORK/layout")
EOF
read -r _ _ R2X R2Y <<EOF
$(grep '^pad R2 ' "$WORK/layout")
EOF
[ -n "${R2Y:-}" ] || fail "the test project does not hold the pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
P1X=$(screen_x "$R1X") P1Y=$(screen_y "$R1Y")
P2X=$(screen_x "$R2X") P2Y=$(screen_y "$R2Y")
echo "view ${VW}x${VH} at $VX,$VY; pads R1 $P1X,$P1Y R2 $P2X,$P2Y"
mouse_off_view() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}

# The block's place on the board: the pads, the track between them and the one below.
AREAX=$((P1X - 25)) AREAY=$((P1Y - 25)) AREAW=$((P2X - P1X + 50)) AREAH=75
mouse_off_view
shoot
read -r COPPER _ <<EOF
$(view_colour)
EOF
[ -n "${COPPER:-}" ] || fail "nothing is drawn on the board"
before=$(count_colour "$AREAX" "$AREAY" "$AREAW" "$AREAH" "$COPPER")
echo "the board's copper is #$COPPER: $before pixels about the pads"
[ "${before:-0}" -gt 300 ] || fail "the board does not show its symbols and tracks"

# A rubber band about everything.
select_all() {
  focus_frame
  xdotool mousemove $((P1X - 40)) $((P1Y - 40)) mousedown 1
  sleep 0.2
  xdotool mousemove $((P1X + 10)) $((P1Y + 10))
  sleep 0.1
  xdotool mousemove $((P2X + 40)) $((P2Y + 70))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

# Copper and black in the left half of a dialog (where its preview stands):
# preview_shown TITLE.
preview_shown() {
  D=$(xdotool search --name "$1" | head -n 1)
  [ -n "$D" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  shoot
  PREVIEW_COPPER=$(count_colour "$D_X" "$D_Y" $((D_WIDTH / 2)) "$D_HEIGHT" "$COPPER")
  PREVIEW_BLACK=$(count_colour "$D_X" "$D_Y" $((D_WIDTH / 2)) "$D_HEIGHT" 000000)
  [ "${PREVIEW_COPPER:-0}" -gt 1000 ] && [ "${PREVIEW_BLACK:-0}" -gt 10000 ]
}

# ---- Create Macro Block: dialog 1208 ----------------------------------------------------------------
select_all
# "Selection" stands on the menu bar while a selection is edited.
SELECTION=$((X + 123))
xdotool mousemove "$SELECTION" $((Y + 10)) click 1
wait_for 150 "the Selection menu did not open" menu_shown "$SELECTION"
xdotool key m
if within 100 window_named "^New Macro Block$" && within 30 preview_shown "^New Macro Block$"; then
  passed "\"New Macro Block\" shows the block's copper on black ($PREVIEW_COPPER copper, $PREVIEW_BLACK black pixels)"
else
  failed "no \"New Macro Block\" with its preview (${PREVIEW_COPPER:-no} copper, ${PREVIEW_BLACK:-no} black pixels)"
fi
D=$(xdotool search --name "^New Macro Block$" | head -n 1)
xdotool windowfocus "$D" 2>/dev/null
sleep 0.2
xdotool type --delay 20 "Amp"
xdotool key Return
if within 50 window_gone "^New Macro Block$"; then
  passed "a name and Enter make the block"
else
  failed "\"New Macro Block\" stayed after a name and Enter"
fi

# ---- The originals go -----------------------------------------------------------------------------------
select_all
xdotool key Delete
sleep 0.5
mouse_off_view
board_empty() { shoot && [ "$(count_colour "$AREAX" "$AREAY" "$AREAW" "$AREAH" "$COPPER")" -lt 20 ]; }
within 30 board_empty || failed "the selected originals were not deleted"

# ---- Macro Block...: dialog 1209 and the paste -------------------------------------------------------------
choose_insert m
if within 100 window_named "^Insert Macro Block$" && within 30 preview_shown "^Insert Macro Block$"; then
  passed "\"Insert Macro Block\" shows \"Amp\" in its preview ($PREVIEW_COPPER copper, $PREVIEW_BLACK black pixels)"
else
  failed "no \"Insert Macro Block\" with its preview (${PREVIEW_COPPER:-no} copper, ${PREVIEW_BLACK:-no} black pixels)"
fi
D=$(xdotool search --name "^Insert Macro Block$" | head -n 1)
xdotool windowfocus "$D" 2>/dev/null
sleep 0.2
xdotool key Return
within 50 window_gone "^Insert Macro Block$" || failed "\"Insert Macro Block\" stayed after Enter"
focus_frame

# The block is pasted about the cursor: its pads within the box right of and
# below the mouse.
MX=$((VX + 150)) MY=$((VY + 250))
GX=$((MX - 30)) GY=$((MY - 25)) GW=$((P2X - P1X + 70)) GH=75
xdotool mousemove $((MX - 10)) $((MY - 10))
sleep 0.3
xdotool mousemove "$MX" "$MY"
ghost_here() {
  shoot
  GHOST=$(count_colour "$GX" "$GY" "$GW" "$GH" "$COPPER")
  [ "${GHOST:-0}" -ge 40 ] && [ "$GHOST" -lt $((before / 2)) ]
}
if within 30 ghost_here; then
  passed "the block's ghost follows the mouse ($GHOST outline pixels of #$COPPER about the cursor)"
else
  failed "no ghost of the block about the cursor (${GHOST:-no} pixels of #$COPPER)"
fi
xdotool click 1
sleep 0.5
mouse_off_view
placed_here() {
  shoot
  PLACED=$(count_colour "$GX" "$GY" "$GW" "$GH" "$COPPER")
  [ "${PLACED:-0}" -gt $((before * 2 / 3)) ]
}
if within 30 placed_here; then
  passed "a click places the copy, drawn filled ($PLACED pixels of #$COPPER, the originals showed $before)"
else
  failed "the placed copy is not drawn (${PLACED:-no} pixels of #$COPPER, the originals showed $before)"
fi
finish_checks
