#!/bin/sh
# Three small things of the schematic editor met while editing the README's
# first schematic, on a private X server, checked by the saved design listed
# before and after (pl3_projectgen listing) and by the pixels of
# screenshots. The design is pl3_projectgen firstschematic's (R1, R2 and C1
# wired, packaged, net names VIN, VOUT and GND), opened through the
# explorer.
#   - "Insert", "Wire": a wire drawn from an empty point up onto the middle
#     of the GND wire's leg below R1 and C1, then Escape: the leg is cut where
#     the new wire ends on it, so that three wire ends meet there in a
#     junction dot, with no loose end's square; one Backspace
#     gives the design back as before the wire;
#   - "Insert", "Net Name...": a click on the GND wire, a name typed in "Net
#     Name", and the mouse moved on: the name in hand is drawn where the
#     mouse takes it (its ghost), before a click puts it down;
#   - with R2 in hand (a click on its body after "Edit", "Edit"), the
#     "Options" menu opened by a click on the menu bar and Escape: the menu
#     goes, and R2 is still in hand (a second Escape puts it back).
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_wire_on_wire_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_wire_on_wire_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_wire_on_wire_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_wire_on_wire_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
mouse_away() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); sleep 0.3; }
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}
same() { cmp -s "$1" "$2"; }
set -- $(layout_point part C1)
C1X=$1 C1Y=$2
set -- $(layout_point part R1)
R1X=$1
set -- $(awk '$1 == "part" && $2 == "C1" { print $3, $4 }' "$WORK/layout")
C1WX=$1 C1WY=$2

# ---- A wire onto the middle of another ------------------------------------------------------
# The GND leg runs from C1's pin 1 left to below R1's pin 1; the new wire
# comes up from four steps below onto its middle, three steps left of C1.
TX=$((C1X - 3 * STEP / ZOOM)) TY=$C1Y
WX=$((C1WX - 3 * STEP)) WY=$C1WY
echo "the new wire ends at $TX,$TY on the screen"
choose_from_menu 211 Insert w
click_at "$TX" $((TY + 4 * STEP / ZOOM))
click_at "$TX" "$TY"
xdotool key Escape
sleep 0.3
mouse_away
saved_as wired
echo "wires now:"
grep '^wire ' "$WORK/wired"
# The leg cut at the new wire's end: two pieces meeting there, and the new wire.
ends_at() { awk -v x="$WX" -v y="$WY" '$1 == "wire" && (($2 == x && $3 == y) || ($4 == x && $5 == y))' "$1" | wc -l; }
if [ "$(ends_at "$WORK/wired")" -eq 3 ]; then
  passed "the GND leg is cut where the new wire ends on it: three wire ends meet there"
else
  failed "the GND leg is not cut where the new wire ends on it ($(ends_at "$WORK/wired") wire ends there)"
fi
# Drawn: a junction dot there. The wires are red too, so the dot is told by
# the red in the 15 pixels square about the point: the leg across it and the
# new wire up to its middle give some 65, a loose end's hollow square (seven
# pixels wide) some 15 more, the filled dot (eleven wide) more than 30.
shoot
RED=$(count_colour $((TX - 7)) $((TY - 7)) 15 15 FF0000)
if [ "${RED:-0}" -ge 90 ]; then
  passed "a junction dot is drawn where the wire meets the leg ($RED red pixels about it)"
else
  failed "no junction dot where the wire meets the leg ($RED red pixels about it)"
fi
xdotool key BackSpace
sleep 0.4
saved_as unwired
if same "$WORK/listing.0" "$WORK/unwired"; then
  passed "one Backspace gave the design back as before the wire"
else
  failed "one Backspace did not give the design back as before the wire:"
  diff "$WORK/listing.0" "$WORK/unwired"
fi

# ---- A net name in hand ------------------------------------------------------------------------
# On the GND wire's upright below R1's pin 1, two steps down.
NX=$R1X NY=$(($(layout_point part R1 | cut -d' ' -f2) + 2 * STEP / ZOOM))
choose_from_menu 211 Insert n
click_at "$NX" "$NY"
if within 50 window_named "^Net Name$"; then
  focus_window "$(xdotool search --name "^Net Name$" | head -n 1)"
  xdotool key ctrl+a
  xdotool type --delay 20 "NOISE"
  xdotool key Return
  within 50 window_gone "^Net Name$" || failed "\"Net Name\" stayed after Enter"
  focus_frame
  # The text in hand (small at this zoom, about the mouse) in the empty space
  # four steps right of the wire and two below, then the mouse two steps
  # further down: what the first shot shows about the mouse, off its
  # cross-hair's lines, goes with the mouse.
  PX=$((NX + 4 * STEP / ZOOM)) PY=$((NY + 2 * STEP / ZOOM))
  xdotool mousemove $((PX - 3)) $((PY + 3))
  sleep 0.3  # the hand's pace: the text follows the mouse
  xdotool mousemove "$PX" "$PY"
  shoot
  within 50 view_still
  cp "$WORK/shot.png" "$WORK/inhand.png"
  xdotool mousemove "$PX" $((PY + 30))
  shoot
  within 50 view_still
  ABOVE=$(changed_between "$WORK/inhand.png" "$WORK/shot.png" $((PX - 20)) $((PY - 8)) 40 6)
  BELOW=$(changed_between "$WORK/inhand.png" "$WORK/shot.png" $((PX - 20)) $((PY + 2)) 40 6)
  MOVED=$((${ABOVE:-0} + ${BELOW:-0}))
  if [ "${MOVED:-0}" -gt 6 ]; then
    passed "the net name in hand is drawn where the mouse takes it ($MOVED pixels go with it)"
  else
    failed "the net name in hand is not drawn at the mouse ($MOVED pixels changed there)"
  fi
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  sleep 0.3
else
  failed "a click on the wire with \"Net Name...\" asked for no name"
fi
mouse_away

# ---- Escape with the Options menu open ---------------------------------------------------------
set -- $(layout_point body R2)
choose_from_menu 109 Edit e
click_at "$1" "$2"
# With R2 in hand the bar reads File, Config, Selection, Options...
xdotool mousemove $((X + 177)) $((Y + 9)) click 1
if poll_for 100 menu_shown $((X + 177)); then
  xdotool key Escape
  if poll_for 50 menu_gone $((X + 177)); then
    passed "Escape closed the open Options menu"
  else
    failed "Escape did not close the open Options menu"
  fi
else
  failed "a click on \"Options\" with R2 in hand opened no menu"
fi
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
mouse_away
saved_as after
same "$WORK/listing.0" "$WORK/after" || failed "the design changed with R2 taken up and put back"
finish_checks
