#!/bin/sh
# What a designer sees while editing a board, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen (a board
# with tracks) is opened through "File", "Open General..." and the explorer;
# then, with the mouse and keys through xdotool:
#   - the cross-hair follows the mouse and goes when the mouse leaves the view;
#   - a click on a track takes it off the drawing and shows its outline
#     ghost, which follows the mouse; Escape puts the track back;
#   - between the two clicks of "Straight Track" a rubber band is drawn, and
#     Escape takes it away, leaving no cross-hair line behind;
#   - Backspace undoes the track just drawn and Shift+Backspace redoes it;
#   - a via, a circle and a rectangle appear right after their clicks, with
#     no zoom or repaint in between, the rectangle at the size table's
#     default size about the click;
#   - no cross-hair line stays behind after a menu closes.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_editing_feedback_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_editing_feedback_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_editing_feedback_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_editing_feedback_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_editing_feedback_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The board: its view and tracks in world units, mapped to screen pixels
# once the view is on the screen.
PROJECT="$WORK/Feedback.p3p"
"$PROJECTGEN" write "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
# The second track runs down the view across the first; the third, on the
# bottom layer, across its lower part.
read -r _ _ TX _ _ TY2 THALF <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 2p)
EOF
read -r _ _ _ BY1 _ _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 3p)
EOF
[ -n "${TY2:-}" ] && [ -n "${BY1:-}" ] || fail "the test project does not hold the tracks expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
TRACKX=$(screen_x "$TX")
BLUEY=$(screen_y "$BY1")
HALF=$((THALF / ZOOM))
TRACK=$(pixel_colour "$TRACKX" $((VY + 100)))
GRID=FFFF00
echo "view ${VW}x${VH} at $VX,$VY; the vertical track at x $TRACKX (#$TRACK, half width $HALF)"
[ -n "$TRACK" ] && [ "$TRACK" != 000000 ] || fail "the opened board does not show its vertical track"

# Off the view, over the frame's status bar. (Every point the mouse is put
# on in the view keeps clear of the auto-pan zones along its edges.)
OFFVIEWX=$((X + 4))
OFFVIEWY=$((Y + HEIGHT - 4))
mouse_off_view() { xdotool mousemove "$OFFVIEWX" "$OFFVIEWY"; }

# Pixels drawn in a box (x y w h of screen pixels) over the black background,
# its white cross-hair lines and the grid's dots (blue under the lines): what
# items and ghosts show.
drawn_in() { shoot && count_other "$1" "$2" "$3" "$4" 000000 FFFFFF "$GRID" 0000FF; }
more_drawn() { [ "$(drawn_in "$1" "$2" "$3" "$4")" -gt "$5" ]; }
# A check that N pixels more than a baseline come to be drawn in a box:
# expect_drawn WHAT X Y W H BASELINE N; its status is the check's.
expect_drawn() {
  what=$1
  shift
  if within 20 more_drawn "$1" "$2" "$3" "$4" $(($5 + $6)); then
    passed "$what"
  else
    failed "$what: $(drawn_in "$1" "$2" "$3" "$4") pixels drawn there, $5 before"
    return 1
  fi
}
less_drawn() { [ "$(drawn_in "$1" "$2" "$3" "$4")" -lt "$5" ]; }
# The cross-hair lines through screen point x y and nothing else white.
lines_only_at() { shoot && [ "$(stray_white "$1" "$2")" -eq 0 ]; }
lines_at() { lines_only_at "$1" "$2" && [ "$(count_colour "$VX" "$2" "$VW" 1 FFFFFF)" -gt $((VW / 2)) ]; }
no_white() { shoot && [ "$(stray_white "$OFFVIEWX" "$OFFVIEWY")" -eq 0 ]; }

# ---- The cross-hair ------------------------------------------------------------------------
focus_frame
AX=$((VX + 60)) AY=$((VY + 60))
xdotool mousemove "$AX" "$AY"
if within 30 lines_at "$AX" "$AY"; then
  passed "the cross-hair lines follow the mouse"
else
  failed "no cross-hair lines through the mouse, or lines elsewhere ($(stray_white "$AX" "$AY") stray pixels)"
fi
xdotool mousemove $((AX + 50)) $((AY + 30))
within 30 lines_at $((AX + 50)) $((AY + 30)) || failed "the cross-hair lines stayed behind a moving mouse"
mouse_off_view
if within 30 no_white; then
  passed "the cross-hair goes when the mouse leaves the view"
else
  failed "cross-hair pixels stayed in the view after the mouse left it ($(stray_white "$OFFVIEWX" "$OFFVIEWY"))"
fi

# ---- The selection: its ghost ----------------------------------------------------------------
# A selected item is taken off the board's drawing and shown by the outline
# of its working copy, drawn in its layer's colour over the background; the
# copy follows the mouse by the part that was clicked (a track clicked near
# an end by that end). The box is the upper half of the vertical track,
# clear of the track across it.
BOXX=$((TRACKX - HALF - 2)) BOXW=$((2 * HALF + 5)) BOXY=$((VY + 60)) BOXH=60
shoot
before=$(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK")
xdotool mousemove "$TRACKX" $((VY + 90)) click 1
sleep 0.2
mouse_off_view
outlined() {
  shoot
  now=$(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK")
  [ "$now" -lt $((before / 3)) ] && [ "$now" -ge $((BOXH / 2)) ]
}
if within 20 outlined; then
  passed "a clicked track is shown by its outline ghost"
else
  failed "the clicked track is not shown by its outline ghost ($before pixels of #$TRACK before, $(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK") after)"
fi
# The mouse 40 pixels right: the clicked part of the ghost comes there.
GHOSTX=$((TRACKX + 40)) GHOSTY=$((VY + 90))
ghost_here() { shoot && [ "$(count_colour $((GHOSTX - 12)) $((GHOSTY - 12)) 25 25 "$TRACK")" -ge 15 ]; }
shoot
if [ "$(count_colour $((GHOSTX - 12)) $((GHOSTY - 12)) 25 25 "$TRACK")" -ne 0 ]; then
  failed "the place the ghost is moved to is not clear"
else
  xdotool mousemove "$GHOSTX" "$GHOSTY"
  if within 20 ghost_here; then
    passed "the moved selection's ghost follows the mouse"
  else
    failed "the selection's ghost did not follow the mouse ($(count_colour $((GHOSTX - 12)) $((GHOSTY - 12)) 25 25 "$TRACK") pixels of #$TRACK there)"
  fi
fi
xdotool key Escape
sleep 0.3
mouse_off_view
back() { shoot && [ "$(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK")" -ge $((before - 2)) ]; }
if within 20 back; then
  passed "Escape puts the track back as it was"
else
  failed "after Escape the track shows $(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK") pixels of #$TRACK, not the $before it had"
fi

# ---- Straight Track: the rubber band, Escape ------------------------------------------------
# The part left of the vertical track and above the one across.
BANDX=$((VX + 20)) BANDY=$((VY + 20)) BANDW=$((TRACKX - HALF - VX - 30)) BANDH=100
baseline=$(drawn_in "$BANDX" "$BANDY" "$BANDW" "$BANDH")
choose_insert t
xdotool mousemove $((BANDX + 10)) $((BANDY + 10)) click 1
sleep 0.2
BX=$((BANDX + BANDW - 15)) BY=$((BANDY + BANDH - 15))
xdotool mousemove "$BX" "$BY"
band_gone() { less_drawn "$BANDX" "$BANDY" "$BANDW" "$BANDH" $((baseline + 6)); }
if expect_drawn "a rubber band is drawn between the two clicks of Straight Track" "$BANDX" "$BANDY" "$BANDW" \
  "$BANDH" "$baseline" 40; then
  xdotool key Escape
  if within 20 band_gone; then
    passed "Escape takes the rubber band away"
  else
    failed "the rubber band stayed after Escape ($(drawn_in "$BANDX" "$BANDY" "$BANDW" "$BANDH") pixels drawn, $baseline before)"
  fi
else
  xdotool key Escape
  failed "Escape taking the rubber band away could not be tried"
fi
if within 20 lines_only_at "$BX" "$BY"; then
  passed "no cross-hair line is left behind after Escape"
else
  failed "cross-hair pixels left behind after Escape ($(stray_white "$BX" "$BY"))"
fi

# ---- A track, Backspace and Shift+Backspace -------------------------------------------------
# Across the lower left part, above the bottom layer's track.
LINEY=$((VY + 215)) LINEX1=$((VX + 30)) LINEX2=$((TRACKX - HALF - 20))
TRACKBOX="$LINEX1 $((LINEY - 8)) $((LINEX2 - LINEX1)) 17"
mouse_off_view
shoot
empty=$(count_colour $TRACKBOX "$TRACK")
draw_track "$LINEX1" "$LINEY" "$LINEX2" "$LINEY"
track_shown() { shoot && [ "$(count_colour $TRACKBOX "$TRACK")" -gt $((empty + 100)) ]; }
track_gone() { shoot && [ "$(count_colour $TRACKBOX "$TRACK")" -le $((empty + 10)) ]; }
if within 30 track_shown; then
  xdotool key BackSpace
  if within 30 track_gone; then
    passed "Backspace undoes the last track"
    xdotool key shift+BackSpace
    if within 30 track_shown; then
      passed "Shift+Backspace redoes it"
    else
      failed "Shift+Backspace did not bring the track back ($(count_colour $TRACKBOX "$TRACK") pixels)"
    fi
  else
    failed "Backspace did not undo the last track ($(count_colour $TRACKBOX "$TRACK") pixels of it left)"
    failed "Shift+Backspace could not be tried"
  fi
else
  failed "two clicks of Straight Track drew no track ($(count_colour $TRACKBOX "$TRACK") pixels)"
fi
xdotool key Escape
mouse_off_view

# ---- A via, a circle and a rectangle, right after their clicks -----------------------------
# The upper right part of the view, clear of the tracks.
RIGHTX=$((TRACKX + HALF + 20))
VIAX=$((RIGHTX + 40)) VIAY=$((VY + 50))
baseline=$(drawn_in $((VIAX - 20)) $((VIAY - 20)) 41 41)
choose_insert v
xdotool mousemove "$VIAX" "$VIAY" click 1
mouse_off_view
expect_drawn "a via appears right after its click" $((VIAX - 20)) $((VIAY - 20)) 41 41 "$baseline" 20
xdotool key Escape

# The circle tool places a circle of the size table's default (0.3 mm)
# about the click; Escape takes the next one's ghost from the cursor.
CIRCLEX=$((RIGHTX + 40)) CIRCLEY=$((VY + 115))
baseline=$(drawn_in $((CIRCLEX - 12)) $((CIRCLEY - 12)) 25 25)
choose_insert c
xdotool mousemove "$CIRCLEX" "$CIRCLEY"
sleep 0.2
xdotool click 1
sleep 0.2
xdotool key Escape
mouse_off_view
expect_drawn "a circle appears right after its click" $((CIRCLEX - 12)) $((CIRCLEY - 12)) 25 25 "$baseline" 10

# The rectangle tool places a rectangle of the size table's default (the
# first row of "Rectangles", 0.3 mm square: 432,000 world units) centred on
# the snapped click. The click is put on a dot of the grid (the cursor snaps
# to them) between the track across the view and the bottom layer's one,
# right of the vertical track.
shoot
TOP=$((VY + 190))
dots=$(convert "$WORK/shot.png" -crop "$((VX + VW - RIGHTX - 30))x$((BLUEY - 8 - TOP))+$RIGHTX+$TOP" +repage -depth 8 \
  txt:- 2>/dev/null | grep -i "#$GRID" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')
first=$(echo "$dots" | awk '$1 >= 20 && $2 >= 20' | sort -n -k2 -k1 | head -n 1)
if [ -z "$first" ]; then
  failed "no grid dot to place a rectangle on"
else
  RX=$((RIGHTX + ${first%% *})) RY=$((TOP + ${first##* }))
  SIDE=$((432000 / ZOOM))
  REACH=$((SIDE / 2 + 10))
  RBOX="$((RX - REACH)) $((RY - REACH)) $((2 * REACH + 1)) $((2 * REACH + 1))"
  baseline=$(drawn_in $RBOX)
  choose_insert r
  xdotool mousemove "$RX" "$RY"
  sleep 0.2
  xdotool click 1
  sleep 0.2
  # Escape takes the next rectangle's ghost from the cursor; the stored one stays.
  xdotool key Escape
  mouse_off_view
  rectangle_drawn() { more_drawn $RBOX $((baseline + SIDE * SIDE / 2)); }
  if within 20 rectangle_drawn; then
    # The first and last drawn pixel along the rectangle's middle row and column.
    ends() {
      awk -F'[,: ]+' -v n="$1" '$0 !~ /#000000|#FFFF00|#0000FF|#FFFFFF/ { if (first == "") first = $n; last = $n }
        END { print first, last }'
    }
    across=$(convert "$WORK/shot.png" -crop "$((2 * REACH + 1))x1+$((RX - REACH))+$RY" +repage -depth 8 txt:- 2>/dev/null |
      grep -v '^#' | ends 1)
    down=$(convert "$WORK/shot.png" -crop "1x$((2 * REACH + 1))+$RX+$((RY - REACH))" +repage -depth 8 txt:- 2>/dev/null |
      grep -v '^#' | ends 2)
    # Width, height and the centre's offsets from the click, in pixels.
    got=$(echo "$across $down $REACH" | awk '{ printf "%d %d %d %d", $2 - $1 + 1, $4 - $3 + 1, ($1 + $2) / 2 - $5, ($3 + $4) / 2 - $5 }')
    if echo "$got $SIDE" | awk '{ d = $1 - $5; e = $2 - $5; exit !(d <= 1 && d >= -1 && e <= 1 && e >= -1 && $3 <= 1 && $3 >= -1 && $4 <= 1 && $4 >= -1) }'; then
      passed "a rectangle appears right after its click, $SIDE pixels square about the click"
    else
      failed "the rectangle is (width height dx dy) $got, not $SIDE pixels square about the click"
    fi
  else
    failed "no rectangle after its click ($(drawn_in $RBOX) pixels drawn, $baseline before)"
  fi
fi

# ---- Menus ---------------------------------------------------------------------------------
# The mouse in the view, "Edit" opened from the menu bar and closed again,
# the mouse back in the view elsewhere: its lines only.
MX=$((VX + 70)) MY=$((VY + 130))
xdotool mousemove "$MX" "$MY"
sleep 0.3
xdotool mousemove $((X + 109)) $((Y + 9)) click 1
within 50 menu_shown $((X + 109)) || failed "the Edit menu did not open"
xdotool key Escape Escape
sleep 0.3
xdotool mousemove $((MX + 30)) $((MY + 20))
if within 20 lines_at $((MX + 30)) $((MY + 20)); then
  passed "no cross-hair line is left behind after a menu closes"
else
  failed "cross-hair pixels left behind after a menu closed ($(stray_white $((MX + 30)) $((MY + 20))))"
fi
# Opened from the keyboard, the mouse staying in the view.
xdotool key alt+e
sleep 0.5
xdotool key Escape Escape
sleep 0.3
xdotool mousemove "$MX" "$MY"
if within 20 lines_at "$MX" "$MY"; then
  passed "no cross-hair line is left behind after a menu opened from the keyboard closes"
else
  failed "cross-hair pixels left behind after a menu opened from the keyboard closed ($(stray_white "$MX" "$MY"))"
fi

shoot
finish_checks
