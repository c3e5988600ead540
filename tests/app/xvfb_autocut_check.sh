#!/bin/sh
# Autocut as a designer runs it, checked on a private X server by the pixels
# of screenshots. A project made by pl3_projectgen (a top-layer plane under
# two pairs of vias and a track with a via above it, at half a thou a pixel)
# is opened through the explorer; the plane shows in its colour in three
# strips between the clearance rings: 5 thou between the first pair of vias,
# 15 thou between the second, 5 thou between the track and the via. Then,
# with keys through xdotool:
#   - "Planes", "Auto Cut Plane" asks "This operation may take a long time to
#     run, do you want to continue?" ("Autocut"); Enter is Yes;
#   - dialog "Auto Cut" shows "10 thou" and "5 thou"; Enter is OK: the two
#     5-thou strips are cut out (black), the 15-thou strip keeps its plane;
#   - "Planes", "Remove Auto Placed Cuts" takes the cuts away: both strips
#     show the plane again;
#   - a click just off the track's edge, in the void the plane leaves round
#     it, picks the track, and Delete deletes it; "File", "Save" writes a
#     board that pl3_projectgen reads back with no track and the plane as it
#     was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_autocut_check.png in OUTPUT_DIR, and XVFB_SHOTS
# names a folder that keeps all of them.
#   usage: xvfb_autocut_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_autocut_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_autocut_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_autocut_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Cuts.p3p"
"$PROJECTGEN" autocut "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ NARROWX NARROWY <<EOF
$(grep '^narrow ' "$WORK/layout")
EOF
read -r _ WIDEX WIDEY <<EOF
$(grep '^wide ' "$WORK/layout")
EOF
read -r _ TRACKX TRACKY <<EOF
$(grep '^track ' "$WORK/layout")
EOF
[ -n "${TRACKY:-}" ] || fail "the test project does not hold the strips expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
NX=$(screen_x "$NARROWX") NY=$(screen_y "$NARROWY")
WX=$(screen_x "$WIDEX") WY=$(screen_y "$WIDEY")
TX=$(screen_x "$TRACKX") TY=$(screen_y "$TRACKY")
echo "view ${VW}x${VH} at $VX,$VY; strips: narrow $NX,$NY wide $WX,$WY track $TX,$TY"
mouse_off_view() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}

# The plane's pixels in each strip's middle: a band across the strip, 4
# pixels (2 thou) thick and 20 long.
strip_plane() {
  NARROW=$(count_colour $((NX - 2)) $((NY - 10)) 4 20 "$PLANE")
  WIDE=$(count_colour $((WX - 2)) $((WY - 10)) 4 20 "$PLANE")
  TRACK=$(count_colour $((TX - 10)) $((TY - 2)) 20 4 "$PLANE")
}
mouse_off_view
shoot
read -r PLANE _ <<EOF
$(view_colour)
EOF
[ -n "${PLANE:-}" ] || fail "nothing is drawn on the board"
strip_plane
echo "the plane is #$PLANE; its pixels in the strips: narrow $NARROW, wide $WIDE, track $TRACK (of 80)"
[ "$NARROW" -ge 70 ] && [ "$WIDE" -ge 70 ] && [ "$TRACK" -ge 70 ] || fail "the board does not show its plane in the strips"

# "Planes" (Alt+L), the item N steps below the first.
choose_plane_item() {
  focus_frame
  xdotool key alt+l
  wait_for 150 "the Planes menu did not open" menu_shown $((X + 300))
  i=0
  while [ $i -lt "$1" ]; do
    xdotool key Down
    i=$((i + 1))
  done
  sleep 0.2
  xdotool key Return
  sleep 0.4
}
# Enter on a window named by its title.
press_enter_in() {
  W=$(xdotool search --name "$1" | head -n 1)
  focus_window "$W"
  sleep 0.3
  xdotool key Return
}

# ---- Auto Cut Plane -------------------------------------------------------------------------------
choose_plane_item 8
if within 100 window_named "^Autocut$"; then
  passed "\"Auto Cut Plane\" asks first (\"Autocut\")"
else
  failed "no question captioned \"Autocut\""
fi
press_enter_in "^Autocut$"
dialog_fields() {
  D=$(xdotool search --name "^Auto Cut$" | head -n 1)
  [ -n "$D" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  shoot
  # Two edit fields with dark text on white, OK and Cancel below them.
  FIELD_TEXT=$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0 FFFFFF)
  [ "${FIELD_TEXT:-0}" -gt 200 ]
}
if within 100 window_named "^Auto Cut$" && within 30 dialog_fields; then
  passed "Yes opens \"Auto Cut\" with its two lengths ($FIELD_TEXT pixels of text and frames)"
else
  failed "no \"Auto Cut\" dialog after Yes"
fi
press_enter_in "^Auto Cut$"
within 100 window_gone "^Auto Cut$" || failed "\"Auto Cut\" stayed after Enter"
mouse_off_view
cut_out() {
  shoot
  strip_plane
  [ "$NARROW" -le 4 ] && [ "$TRACK" -le 4 ]
}
if within 100 cut_out; then
  passed "the two narrow strips are cut out (plane pixels: narrow $NARROW, track $TRACK)"
else
  failed "the narrow strips still show the plane (narrow ${NARROW:-?}, track ${TRACK:-?} of 80)"
fi
if [ "${WIDE:-0}" -ge 70 ]; then
  passed "the 15-thou strip keeps its plane ($WIDE of 80)"
else
  failed "the 15-thou strip was cut too (${WIDE:-?} of 80 plane pixels)"
fi

# ---- Remove Auto Placed Cuts ----------------------------------------------------------------------------
choose_plane_item 9
mouse_off_view
restored() {
  shoot
  strip_plane
  [ "$NARROW" -ge 70 ] && [ "$TRACK" -ge 70 ] && [ "$WIDE" -ge 70 ]
}
if within 100 restored; then
  passed "\"Remove Auto Placed Cuts\" gives the strips their plane back (narrow $NARROW, track $TRACK, wide $WIDE)"
else
  failed "after Remove the strips show narrow ${NARROW:-?}, track ${TRACK:-?}, wide ${WIDE:-?} of 80 plane pixels"
fi

# ---- A click on the track, Delete -------------------------------------------------------------------
# The track (10 thou wide) runs 17.5 thou above the track strip's middle; the
# plane keeps 10 thou clear round it. A click 2 thou off the track's edge
# lands where the view shows the track's void, not the plane: it picks the
# track, and Delete deletes the track alone. Saved, the board holds no
# track and the plane as it was, all its corners.
"$PROJECTGEN" planes "$PROJECT" Main >"$WORK/planes.before" || fail "the board's planes could not be read"
CY=$((TY - 35))
VOIDY=$((CY + 20))
shoot
[ "$(pixel_colour "$TX" "$VOIDY")" = 000000 ] || failed "no void drawn round the track"
xdotool mousemove "$TX" $((CY + 14))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool key Delete
sleep 0.5
mouse_off_view
void_filled() { shoot && [ "$(pixel_colour "$TX" "$VOIDY")" = "$PLANE" ]; }
if within 30 void_filled; then
  passed "a click beside the track and Delete deleted the track (the plane fills its void)"
else
  failed "after the click and Delete the track's void shows #$(pixel_colour "$TX" "$VOIDY")"
fi
save_open_board
list_tracks "$PROJECT" Main
"$PROJECTGEN" planes "$PROJECT" Main >"$WORK/planes.after" || fail "the saved board's planes could not be read"
cat "$WORK/planes.after"
if [ "$(track_count)" -eq 0 ]; then passed "the saved board holds no track"; else failed "the saved board holds $(track_count) tracks"; fi
if grep -q '^plane ' "$WORK/planes.after" && cmp -s "$WORK/planes.before" "$WORK/planes.after"; then
  passed "the plane is saved as it was, with all its corners"
else
  failed "the plane changed: $(cat "$WORK/planes.before") became $(cat "$WORK/planes.after")"
fi
finish_checks
