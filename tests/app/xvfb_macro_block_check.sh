#!/bin/sh
# Copy and paste on a board of placed symbols, and macro blocks as a
# designer makes and uses them, checked on a private X server by the pixels
# of screenshots and by the saved board read back with pl3_projectgen. A
# project made by pl3_projectgen (a board of two placed symbols R1 and R2 on
# net "SIG", joined by a track, a second track below) is opened through the
# explorer; then, with the mouse and keys through xdotool:
#   - a rubber band about R1 and its track, Ctrl+C: the box asks whether to
#     copy the graphical primitives alone; OK copies the track, and Escape,
#     the keyboard back with the board once the box has gone, ends the
#     selection (R1 drawn filled where it stands);
#   - Ctrl+V hangs the track on the cursor and Escape leaves the board as it
#     was; Ctrl+V again and Enter put the track down;
#   - with net editing on (placed symbols are copied), the rubber band about
#     R1 again and Insert (Copy Selection) copy R1 with its track in place, a
#     click puts the copy down; "Save" and the board read back: R1, R2 and a
#     new designator R3, each track of R1's shape once for the original, the
#     paste and the copy, the copy's leaving R3 as R1's leaves R1;
#   - a rubber band selects everything; "Selection", "Create Macro Block..."
#     opens "New Macro Block", whose preview shows the block's copper on black;
#     the name "Amp" and Enter make the block;
#   - the selection again and Delete take the originals off the board;
#   - "Insert", "Macro Block..." opens "Insert Macro Block" with "Amp" and its
#     preview; Enter pastes it: its ghost follows the mouse about the cursor;
#   - a click places the copy, drawn filled where the ghost was;
#   - saved, then one more paste put down and another left on the cursor
#     when SIGTERM ends the program: the next start recovers the board with
#     the paste put down and nothing of the one on the cursor.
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

# ---- Copy and paste ---------------------------------------------------------------------------------
# Copper pixels in the square of half-side H about a point: copper_about X Y H.
copper_about() { count_colour $(($1 - $3)) $(($2 - $3)) $((2 * $3)) $((2 * $3)) "$COPPER"; }
PAD=$(copper_about "$P1X" "$P1Y" 14)
VIEW_COPPER=$(count_colour "$VX" "$VY" "$VW" "$VH" "$COPPER")
echo "R1's pad: $PAD copper pixels; the view: $VIEW_COPPER"
CX=$((VX + VW / 2)) CY=$((VY + VH / 2))
# A rubber band about R1 and the end of its track.
select_r1() {
  focus_frame
  xdotool mousemove $((P1X - 28)) $((P1Y - 30)) mousedown 1
  sleep 0.2
  xdotool mousemove "$P1X" "$P1Y"
  sleep 0.1
  xdotool mousemove $((P1X + 26)) $((P1Y + 24))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
# Ctrl+V with the mouse in the middle of the view (the paste centres the
# view on the cursor: there it stays as it is).
paste_at_centre() {
  xdotool mousemove "$CX" "$CY"
  sleep 0.3
  xdotool key ctrl+v
  sleep 0.5
}
ghost_at_centre() { shoot && [ "$(count_colour $((CX - 20)) $((CY - 20)) 130 40 "$COPPER")" -ge 20 ]; }
# A click at X Y, reached in two steps, and the mouse off the view.
click_at() {
  xdotool mousemove $(($1 - 10)) $(($2 - 10))
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.5
  mouse_off_view
}
# File, Save, waited for.
save_board() {
  stamp=$(cksum <"$PROJECT")
  open_file_menu document
  xdotool key s
  changed() { [ "$(cksum <"$PROJECT")" != "$stamp" ]; }
  wait_for 100 "the board was not saved" changed
  sleep 0.3
}
# The saved board's placed symbols and tracks, in "$WORK/placed.NAME" and
# "$WORK/tracks.NAME": read_back NAME.
read_back() {
  "$PROJECTGEN" placed "$PROJECT" Main >"$WORK/placed.$1" || fail "the saved board's symbols could not be read"
  "$PROJECTGEN" tracks "$PROJECT" Main >"$WORK/tracks.$1" || fail "the saved board's tracks could not be read"
}
# The tracks of a list in the shape of the one from R1 to R2 (its step and width).
read -r _ _ _ _ _ _ R1W <<EOF
$(grep '^track ' "$WORK/layout" | head -n 1)
EOF
r1_shaped() { awk -v dx=$((R2X - R1X)) -v w="$R1W" '$1 == "track" && $5 - $3 == dx && $6 == $4 && $7 == w' "$1"; }

select_r1
xdotool key ctrl+c
if within 50 window_named "^Copy Selection$"; then
  passed "Ctrl+C with R1 in the selection asks whether to copy the graphical primitives alone"
else
  failed "no \"Copy Selection\" question for a selection holding R1"
fi
# The box takes the keyboard as it opens; closed, it gives the keyboard back
# to the board itself (no window manager hands it on).
sleep 0.3
xdotool key Return
wait_for 50 "the \"Copy Selection\" box stayed after Enter" no_window_named "^Copy Selection$"
xdotool key Escape
sleep 0.5
mouse_off_view
r1_filled() { shoot && [ "$(copper_about "$P1X" "$P1Y" 14)" -ge $((PAD * 9 / 10)) ]; }
if within 30 r1_filled; then
  passed "OK copied the track, and Escape, the keyboard back with the board, ended the selection: R1 drawn filled"
else
  failed "the selection hangs after the box: R1 not drawn filled ($(copper_about "$P1X" "$P1Y" 14) of $PAD pixels)"
fi

paste_at_centre
if within 30 ghost_at_centre; then
  passed "Ctrl+V hangs the copied track on the cursor"
else
  failed "no pasted track on the cursor"
fi
xdotool key Escape
sleep 0.5
mouse_off_view
as_before() { shoot && [ "$(count_colour "$VX" "$VY" "$VW" "$VH" "$COPPER")" -eq "$VIEW_COPPER" ]; }
if within 30 as_before; then
  passed "Escape cancelled the paste: the board shows what it showed before"
else
  failed "Escape left the board changed ($(count_colour "$VX" "$VY" "$VW" "$VH" "$COPPER") copper pixels, $VIEW_COPPER before)"
fi

paste_at_centre
# Where things are put down: in the band between the board's items and
# where the macro block goes below, clear of the edge zones that pan the view.
PX=$((VX + 45)) PY=$((VY + 150))
xdotool mousemove $((PX - 10)) $((PY - 10))
sleep 0.2
xdotool mousemove "$PX" "$PY"
sleep 0.3
xdotool key Return
sleep 0.5
mouse_off_view
put_down() { shoot && [ "$(count_colour $((PX - 20)) $((PY - 20)) 140 40 "$COPPER")" -ge 150 ]; }
if within 30 put_down; then
  passed "Ctrl+V and Enter put the track down, drawn filled where the mouse left it"
else
  failed "the pasted track is not drawn where it was put down"
fi

# Net editing on: placed symbols are copied as free parts.
net_editing_item 0
select_r1
xdotool key Insert
sleep 0.8
if window_named "^Copy Selection$" || window_named "^RevertSelectionInfoToOriginalPosition$"; then
  failed "Copy Selection of R1 with net editing on showed a box"
  xdotool key Return
fi
QX=$((VX + 45)) QY=$((VY + 200))
click_at "$QX" "$QY"
copy_down() { shoot && [ "$(copper_about "$QX" "$QY" 20)" -ge $((PAD * 9 / 10)) ]; }
if within 30 copy_down; then
  passed "Insert copied R1 with its track, and a click put the copy down"
else
  failed "no copy of R1 drawn where it was put down ($(copper_about "$QX" "$QY" 20) pixels)"
fi

save_board
read_back copied
cat "$WORK/placed.copied"
names=$(awk '{ print $2 }' "$WORK/placed.copied" | sort | tr '\n' ' ')
if [ "$names" = "R1 R2 R3 " ]; then
  passed "the saved board holds R1, R2 and the copy as R3"
else
  failed "the saved board's designators: $names"
fi
read -r _ _ R3X R3Y <<EOF
$(grep '^placed R3 ' "$WORK/placed.copied")
EOF
r1_shaped "$WORK/tracks.copied" >"$WORK/shaped"
if [ "$(wc -l <"$WORK/shaped")" -eq 3 ] && awk -v x="${R3X:-x}" -v y="${R3Y:-y}" '$3 == x && $4 == y' "$WORK/shaped" | grep -q .; then
  passed "three tracks of R1's track's shape: the original, the paste and the copy, which leaves R3 as R1's leaves R1"
else
  failed "the saved tracks are not the original, the paste and the copy in R1's track's shape:"
  cat "$WORK/tracks.copied"
fi

# ---- Macro blocks ------------------------------------------------------------------------------------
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
focus_window "$D"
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
focus_window "$D"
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

# ---- SIGTERM with a paste on the cursor ----------------------------------------------------------------
save_board
read_back saved
paste_at_centre
click_at "$PX" $((VY + VH - 60))
paste_at_centre
within 30 ghost_at_centre || failed "the second paste does not hang on the cursor"
end_by_sigterm "with a paste on the cursor"
"$PL3" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
wait_for 300 "the next start offered no recovery" window_named "^Pelmora3$"
answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || fail "the recovery question stayed after Enter"
wait_for 100 "no frame window after the recovery" window_named "^Pelmora 3$"
wait_for 100 "no board view after the recovery" view_shown
sleep 1
save_board
read_back recovered
r1_shaped "$WORK/tracks.saved" >"$WORK/shaped.saved"
r1_shaped "$WORK/tracks.recovered" >"$WORK/shaped.recovered"
if cmp -s "$WORK/placed.saved" "$WORK/placed.recovered" &&
  [ "$(grep -c '^track ' "$WORK/tracks.recovered")" -eq $(($(grep -c '^track ' "$WORK/tracks.saved") + 1)) ] &&
  [ "$(wc -l <"$WORK/shaped.recovered")" -eq $(($(wc -l <"$WORK/shaped.saved") + 1)) ]; then
  passed "the recovered board holds the paste put down before SIGTERM and nothing of the one on the cursor"
else
  failed "the recovered board is not the saved one with the paste put down:"
  diff "$WORK/placed.saved" "$WORK/placed.recovered"
  diff "$WORK/tracks.saved" "$WORK/tracks.recovered"
fi
finish_checks
