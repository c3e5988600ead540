#!/bin/sh
# What a designer sees while editing a board, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen (a board
# with tracks) is opened through "File", "Open General..." and the explorer;
# then, with the mouse and keys through xdotool:
#   - the cross-hair follows the mouse and goes when the mouse leaves the view;
#   - a click on a track draws it in its highlight colour, and the selection's
#     ghost follows the mouse;
#   - between the two clicks of "Straight Track" a rubber band is drawn, and
#     Escape takes it away, leaving no cross-hair line behind;
#   - Backspace undoes the track just drawn and Shift+Backspace redoes it;
#   - a via, a circle and a rectangle appear right after their clicks, with
#     no zoom or repaint in between, the rectangle at the size dragged to;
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
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

FAILURES=0
passed() { echo "passed: $*"; }
failed() {
  echo "FAILED: $*"
  FAILURES=$((FAILURES + 1))
}
# Tries a condition until it holds or TENTHS of a second have passed (each
# try takes a screenshot, so a slow machine tries less often): within
# TENTHS COMMAND...
within() {
  deadline=$(($(date +%s%N) + $1 * 100000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}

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

# ---- The selection: highlight and ghost ----------------------------------------------------
# The upper half of the vertical track, clear of the track across it.
BOXX=$((TRACKX - HALF - 2)) BOXW=$((2 * HALF + 5)) BOXY=$((VY + 60)) BOXH=60
shoot
before=$(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK")
xdotool mousemove "$TRACKX" $((VY + 90)) click 1
sleep 0.2
mouse_off_view
highlighted() {
  shoot
  [ "$(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK")" -lt $((before / 10)) ] &&
    [ "$(count_other "$BOXX" "$BOXY" "$BOXW" "$BOXH" 000000 FFFFFF "$GRID" "$TRACK")" -gt $((before / 2)) ]
}
if within 20 highlighted; then
  passed "a clicked track is drawn in its highlight colour"
else
  failed "the clicked track is not drawn in a highlight colour ($before pixels of #$TRACK before, $(count_colour "$BOXX" "$BOXY" "$BOXW" "$BOXH" "$TRACK") after, $(count_other "$BOXX" "$BOXY" "$BOXW" "$BOXH" 000000 FFFFFF "$GRID" "$TRACK") of other colours)"
fi
# The selection follows the mouse 40 pixels right: its ghost is drawn there.
GHOSTX=$((BOXX + 40))
baseline=$(drawn_in "$GHOSTX" "$BOXY" "$BOXW" "$BOXH")
xdotool mousemove $((TRACKX + 40)) $((VY + 90))
expect_drawn "the moved selection's ghost follows the mouse" "$GHOSTX" "$BOXY" "$BOXW" "$BOXH" "$baseline" 60
xdotool key Escape
sleep 0.3
mouse_off_view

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

CIRCLEX=$((RIGHTX + 40)) CIRCLEY=$((VY + 115))
baseline=$(drawn_in $((CIRCLEX - 30)) $((CIRCLEY - 30)) 61 61)
choose_insert c
xdotool mousemove "$CIRCLEX" "$CIRCLEY" click 1
sleep 0.2
xdotool mousemove $((CIRCLEX + 20)) "$CIRCLEY"
sleep 0.2
xdotool click 1
mouse_off_view
expect_drawn "a circle appears right after its clicks" $((CIRCLEX - 30)) $((CIRCLEY - 30)) 61 61 "$baseline" 40
xdotool key Escape

# The rectangle is dragged between two dots of the grid (the cursor snaps
# to them), between the track across the view and the bottom layer's one,
# right of the vertical track.
shoot
TOP=$((VY + 190))
dots=$(convert "$WORK/shot.png" -crop "$((VX + VW - RIGHTX - 30))x$((BLUEY - 8 - TOP))+$RIGHTX+$TOP" +repage -depth 8 \
  txt:- 2>/dev/null | grep -i "#$GRID" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')
first=$(echo "$dots" | sort -n -k2 -k1 | head -n 1)
R1X=$((RIGHTX + ${first%% *})) R1Y=$((TOP + ${first##* }))
last=$(echo "$dots" | awk -v x="${first%% *}" -v y="${first##* }" '$1 >= x + 50 && $2 >= y + 30' | sort -n -k1 -k2 | head -n 1)
if [ -z "$first" ] || [ -z "$last" ]; then
  failed "no grid dots to drag a rectangle between"
else
  R2X=$((RIGHTX + ${last%% *})) R2Y=$((TOP + ${last##* }))
  RBOX="$((R1X - 10)) $((R1Y - 10)) $((R2X - R1X + 21)) $((R2Y - R1Y + 21))"
  baseline=$(drawn_in $RBOX)
  choose_insert r
  xdotool mousemove "$R1X" "$R1Y" click 1
  sleep 0.2
  xdotool mousemove $(((R1X + R2X) / 2)) $(((R1Y + R2Y) / 2))
  sleep 0.1
  xdotool mousemove "$R2X" "$R2Y"
  sleep 0.2
  xdotool click 1
  mouse_off_view
  rectangle_drawn() { more_drawn $RBOX $((baseline + 60)); }
  if within 20 rectangle_drawn; then
    # The middle of each edge's stroke, along the rectangle's middle row and column.
    edges() {
      awk -F'[,: ]+' -v n="$1" '{ on = $0 !~ /#000000|#FFFF00|#FFFFFF/ }
        on && !was { start = $n } !on && was { print (start + $n - 1) / 2 } { was = on }
        END { if (was) print (start + $n) / 2 }'
    }
    across=$(convert "$WORK/shot.png" -crop "$((R2X - R1X + 40))x1+$((R1X - 20))+$(((R1Y + R2Y) / 2))" +repage -depth 8 txt:- 2>/dev/null |
      grep -v '^#' | edges 1 | sed -n '1p;$p' | tr '\n' ' ')
    down=$(convert "$WORK/shot.png" -crop "1x$((R2Y - R1Y + 40))+$(((R1X + R2X) / 2))+$((R1Y - 20))" +repage -depth 8 txt:- 2>/dev/null |
      grep -v '^#' | edges 2 | sed -n '1p;$p' | tr '\n' ' ')
    size=$(echo "$across $down" | awk '{ printf "%d %d", $2 - $1 + 0.5, $4 - $3 + 0.5 }')
    want="$((R2X - R1X)) $((R2Y - R1Y))"
    if echo "$size $want" | awk '{ exit !($1 - $3 <= 1 && $3 - $1 <= 1 && $2 - $4 <= 1 && $4 - $2 <= 1) }'; then
      passed "a rectangle appears right after its clicks at the size dragged ($size pixels)"
    else
      failed "the rectangle is $size pixels, not the $want dragged"
    fi
  else
    failed "no rectangle after its clicks ($(drawn_in $RBOX) pixels drawn, $baseline before)"
  fi
  xdotool key Escape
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
[ "$FAILURES" -eq 0 ] || { echo "$FAILURES checks failed"; exit 1; }
echo "every check passed"
