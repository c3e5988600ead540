#!/bin/sh
# Find Symbol as a designer uses it, checked on a private X server by the
# pixels of screenshots. A project made by pl3_projectgen (a board of four
# placed symbols R1 to R4, each one pad; R1 lies 140 pixels above R3) is
# opened through "File", "Open General..." and the explorer; then:
#   - "Symbols", "Find Symbol..." opens the "Find Symbol" dialog; "q7", Enter
#     tells "There is no component placed with designator Q7" in a box
#     captioned "Find Component", and the dialog stays;
#   - "r3" in lower case and Enter close it, and the view is centred on R3:
#     its pad is drawn in the middle of the view, R1's pad 140 pixels above it,
#     and nothing is left where R3 stood before;
#   - Shift+F over the view opens the dialog with its field empty: "r1" and
#     Enter find R1 at once.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_find_symbol_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_find_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_find_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_find_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_find_symbol_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Find.p3p"
"$PROJECTGEN" netboard "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
pad_of() { grep "^pad $1 " "$WORK/layout"; }
read -r _ _ R3X R3Y <<EOF
$(pad_of R3)
EOF
read -r _ _ R1X R1Y <<EOF
$(pad_of R1)
EOF
[ -n "${R1Y:-}" ] || fail "the test project does not hold the pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
OLDX=$(screen_x "$R3X") OLDY=$(screen_y "$R3Y")
STEP=$(((R3Y - R1Y) / ZOOM))
echo "view ${VW}x${VH} at $VX,$VY; R3's pad at $OLDX,$OLDY, R1's $STEP pixels above it"

# The pads' colour: the commonest colour of a box on R3's pad before the find,
# off the pad's centre (where the cross-hair may run).
pad_colour() {
  convert "$WORK/shot.png" -crop "5x5+$(($1 + 1))+$(($2 + 1))" +repage -format %c histogram:info:- 2>/dev/null |
    sort -rn | sed -n 's/^ *\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\2/p' | head -n 1
}
shoot
PAD=$(pad_colour "$OLDX" "$OLDY")
[ -n "$PAD" ] && [ "$PAD" != 000000 ] || fail "no pad drawn at R3 before the find (#$PAD)"
echo "the pads are drawn #$PAD"

# ---- Symbols, Find Symbol... ----------------------------------------------------------------------
focus_frame
SYMBOLS=$((X + 272))
xdotool mousemove "$SYMBOLS" $((Y + 9)) click 1
wait_for 150 "the Symbols menu did not open" menu_shown "$SYMBOLS"
# The fourth item, one below "Mechanical Symbol...", above "Fix All" (the fifth, 108 down).
xdotool mousemove $((SYMBOLS + 11)) $((Y + 89)) click 1
if within 100 window_named "^Find Symbol$"; then
  passed "Symbols, Find Symbol... opens the \"Find Symbol\" dialog"
else
  fail "no \"Find Symbol\" dialog from Symbols, Find Symbol..."
fi
sleep 0.5
DIALOG=$(xdotool search --name "^Find Symbol$" | head -n 1)
focus_window "$DIALOG"
xdotool type --delay 20 "q7"
xdotool key Return
if within 100 window_named "^Find Component$"; then
  passed "a designator not placed is told in \"Find Component\""
  sleep 0.3
  shoot
  xdotool key Return
  within 50 window_gone "^Find Component$" || failed "the message stayed after Enter"
else
  failed "no \"Find Component\" message for a designator not placed"
fi
if window_named "^Find Symbol$"; then
  passed "the dialog stays open after its message"
else
  fail "the dialog closed after the message"
fi
focus_window "$DIALOG"
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "r3"
xdotool key Return
if within 100 window_gone "^Find Symbol$"; then
  passed "\"r3\" and Enter close the dialog"
else
  fail "the dialog stayed after \"r3\" and Enter"
fi

# ---- The view centred on R3 -----------------------------------------------------------------------
CX=$((VX + VW / 2)) CY=$((VY + VH / 2))
centred() {
  shoot
  [ "$(pad_colour $((CX - 3)) $((CY - 3)))" = "$PAD" ] && [ "$(pad_colour $((CX - 3)) $((CY - STEP - 3)))" = "$PAD" ]
}
if within 50 centred; then
  passed "R3's pad is drawn in the middle of the view ($CX,$CY), R1's $STEP pixels above it"
else
  failed "the view is not centred on R3 (#$(pad_colour $((CX - 3)) $((CY - 3))) at the middle, #$(pad_colour $((CX - 3)) $((CY - STEP - 3))) where R1 should be)"
fi
left=$(count_colour $((OLDX - 3)) $((OLDY - 3)) 6 6 "$PAD")
if [ "${left:-0}" -eq 0 ]; then
  passed "nothing of the pad is left where R3 stood"
else
  failed "$left pixels of the pad's colour where R3 stood before"
fi

# ---- Shift+F over the view ----------------------------------------------------------------------
# The shortcut opens the same dialog with its field empty: its own letter is
# not typed into it, so "r1" and Enter find R1 (the text "Fr1" would name no
# component and bring "Find Component" up instead).
focus_frame
xdotool mousemove "$CX" "$CY"
sleep 0.3
xdotool key shift+f
if within 100 window_named "^Find Symbol$"; then
  passed "Shift+F over the view opens the \"Find Symbol\" dialog"
else
  fail "no \"Find Symbol\" dialog from Shift+F"
fi
sleep 0.5
xdotool type --delay 20 "r1"
xdotool key Return
if within 100 window_gone "^Find Symbol$"; then
  passed "\"r1\" and Enter after Shift+F find R1: the field did not take the shortcut's letter"
else
  window_named "^Find Component$" && xdotool key Return
  failed "\"r1\" typed after Shift+F found nothing: the field took the shortcut's letter"
fi
finish_checks
