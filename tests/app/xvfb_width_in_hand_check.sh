#!/bin/sh
# A width chosen while a track is being drawn is the one width of that
# track, on the real window: drawn, named by the status bar, saved. On a new
# board ("File", "New", "New PCB..."), with the mouse and the keys through
# xdotool:
#   - a straight track of the default width (8 thou) drawn as a yardstick;
#   - "Insert", "Straight Track", a first click, the mouse moved, W, Home and
#     Down seven times (25 thou) and Enter in "Select Size": the status bar's
#     item part changes from the width the track began with; a click puts
#     the segment down, the part unchanged, and Escape twice puts the tool
#     away;
#   - the new track is drawn about 25/8 times as thick as the yardstick;
#   - saved ("File", "Save As"): pl3_projectgen tracks lists the yardstick
#     8 thou wide and the new track 25 thou wide (half widths 146304 and
#     457200);
#   - the new track picked ("Select", a click on it), Ctrl+C and Escape, and
#     saved again: the tracks are as they were.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_width_in_hand_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_width_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_width_in_hand_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_width_in_hand_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

EIGHT=146304         # the half width of an 8-thou track, the board's default
TWENTY_FIVE=457200   # and of a 25-thou one
# The status bar's third part (the selection, or the item in hand), from
# the last screenshot, in "$WORK/$1.png".
status_part() {
  convert "$WORK/shot.png" -crop "284x14+$((X + 456))+$((Y + HEIGHT - 18))" +repage "$WORK/$1.png" 2>/dev/null
}
# The part drawn with text (dark pixels), as a new screenshot shows it now.
status_written() {
  shoot
  status_part now
  [ "$(convert "$WORK/now.png" -colorspace Gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" \
    info: 2>/dev/null)" -gt 20 ]
}
# The part as a new screenshot shows it differs from, or is, a kept one.
status_differs_from() { status_written && [ "$(compare -metric AE "$WORK/now.png" "$WORK/$1.png" null: 2>&1)" != 0 ]; }
status_is() { status_written && [ "$(compare -metric AE "$WORK/now.png" "$WORK/$1.png" null: 2>&1)" = 0 ]; }
# The thickness in pixels of the track crossing the view's column x between
# rows y0 and y1, in the last screenshot: its colour's pixels there.
thickness() { count_colour "$1" "$2" 1 $(($3 - $2)) "$TRACK"; }

start_xvfb
start_program
new_board
echo "view ${VW}x${VH} at $VX,$VY"
CX=$((VX + VW / 2)) CY=$((VY + VH / 2))
AY=$((CY - 60)) BY=$((CY + 40))

# ---- The yardstick and the track drawn 25 thou wide -----------------------------------------
draw_track $((CX - 120)) "$AY" $((CX + 120)) "$AY"
choose_insert t
click_at $((CX - 120)) "$BY"
glide $((CX - 120)) "$BY" $((CX + 120)) "$BY"
within 50 status_written || failed "the status bar names no track in hand"
cp "$WORK/now.png" "$WORK/began.png"
xdotool key w
if within 50 window_named "^Select Size$"; then
  focus_window "$(xdotool search --name "^Select Size$" | head -n 1)"
  xdotool key Home Down Down Down Down Down Down Down
  sleep 0.2  # a person's pace before Enter
  xdotool key Return
  within 50 window_gone "^Select Size$" || failed "\"Select Size\" stayed after Enter"
else
  failed "W on the track being drawn opened no \"Select Size\""
fi
focus_frame
if within 50 status_differs_from began; then
  passed "the status bar names the width chosen for the track in hand"
else
  failed "the status bar still names the width the track began with"
fi
cp "$WORK/now.png" "$WORK/chosen.png"
# The program set the pointer back at the track's end: the click puts the
# segment down there, and the track goes on from its end, as wide.
xdotool click 1
if within 50 status_is chosen; then
  passed "after the click the status bar still names the width chosen"
else
  failed "after the click the status bar names another width than the one chosen"
fi
xdotool key Escape
sleep 0.3  # a person's pace between the two keys
xdotool key Escape
mouse_off_view
set -- $(view_colour)
TRACK=${1:-}
YARD=$(thickness "$CX" $((AY - 50)) $((AY + 50)))
WIDE=$(thickness "$CX" $((BY - 50)) $((BY + 50)))
echo "the tracks' colour #$TRACK; the yardstick $YARD pixels thick, the new track $WIDE"
if [ "${YARD:-0}" -gt 0 ] && [ $((WIDE * 8 * 10)) -ge $((YARD * 25 * 8)) ] &&
  [ $((WIDE * 8 * 10)) -le $((YARD * 25 * 12)) ]; then
  passed "the new track is drawn about 25/8 times as thick as the 8-thou yardstick"
else
  failed "the new track is not drawn 25/8 times as thick as the 8-thou yardstick ($WIDE and $YARD pixels)"
fi

# ---- Saved: the widths drawn ------------------------------------------------------------------
PROJECT="$WORK/Width.p3p"
save_board_as "$PROJECT" Width
list_tracks "$PROJECT" Width
cp "$WORK/tracks" "$WORK/tracks.0"
WIDTHS=$(awk '$1 == "track" { print $7 }' "$WORK/tracks" | sort -n | tr '\n' ' ')
echo "saved half widths: $WIDTHS"
if [ "$WIDTHS" = "$EIGHT $TWENTY_FIVE " ]; then
  passed "saved: the yardstick 8 thou wide and the new track 25 thou, as they were drawn"
else
  failed "saved half widths $WIDTHS, not $EIGHT and $TWENTY_FIVE"
fi

# ---- Picked, copied and let go: nothing changes ---------------------------------------------
focus_frame
# "Select": Space over an empty spot, then a click on the new track.
xdotool mousemove "$CX" $((AY - 80))
sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
xdotool key space
sleep 0.4  # a person's pace: the tool changes, then the click
click_at "$CX" "$BY"
xdotool key ctrl+c
sleep 0.3  # a person's pace between the keys
xdotool key Escape
save_open_board_again
list_tracks "$PROJECT" Width
if cmp -s "$WORK/tracks.0" "$WORK/tracks"; then
  passed "a copy of the track and Escape left the saved tracks as they were"
else
  failed "a copy of the track and Escape changed the saved tracks:"
  diff "$WORK/tracks.0" "$WORK/tracks"
fi

kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
shoot
finish_checks
