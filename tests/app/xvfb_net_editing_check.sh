#!/bin/sh
# The net-editing tool as a designer sees it, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen (a board of
# four placed symbols R1 to R4 with one named pad each; R3 and R4 make net
# "GND") is opened through "File", "Open General..." and the explorer; then,
# with the mouse and keys through xdotool:
#   - "Nets", "Net Editing", "Enabled", then "Add Nodes": with the mouse
#     near R1's pad the ghost's circles stand about the pad's centre, not the
#     mouse; far from every pad they stand about the mouse;
#   - a click on R1's pad and the mouse near R2's pad: the rubber band runs
#     from R1's pad to R2's;
#   - Escape ends the tool, leaving no ghost behind;
#   - "Rename Net" and a click on R3's pad: the "Edit Net Name" dialog shows
#     the net's name selected; a new name and Enter close it.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_net_editing_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_net_editing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_net_editing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_net_editing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_net_editing_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Nets.p3p"
"$PROJECTGEN" netboard "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
pad_of() { grep "^pad $1 " "$WORK/layout"; }
read -r _ _ R1X R1Y <<EOF
$(pad_of R1)
EOF
read -r _ _ R2X R2Y <<EOF
$(pad_of R2)
EOF
read -r _ _ R3X R3Y <<EOF
$(pad_of R3)
EOF
[ -n "${R3Y:-}" ] || fail "the test project does not hold the pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
P1X=$(screen_x "$R1X") P1Y=$(screen_y "$R1Y")
P2X=$(screen_x "$R2X") P2Y=$(screen_y "$R2Y")
P3X=$(screen_x "$R3X") P3Y=$(screen_y "$R3Y")
echo "view ${VW}x${VH} at $VX,$VY; pads R1 $P1X,$P1Y R2 $P2X,$P2Y R3 $P3X,$P3Y"


# White pixels (the ghost draws white over the black background) in the
# 16 x 16 box centred DX DY from screen point X Y: white_near X Y DX DY.
white_near() {
  count_colour $(($1 + $3 - 8)) $(($2 + $4 - 8)) 16 16 FFFFFF
}
# The ghost's circles (radii 38 to 42) cross the diagonals through their
# centre about 28 pixels out on each side; the cross-hair lines do not. The
# boxes leave room for the snap of the editing cursor to the grid.
ring_about() {
  shoot
  for d in "-28 -28" "28 -28" "-28 28" "28 28"; do
    [ "$(white_near "$1" "$2" $d)" -gt 2 ] || return 1
  done
}

net_editing_item 0
net_editing_item 1
# ---- The ghost snaps to the nearest pad ----------------------------------------------------
xdotool mousemove $((P1X + 20)) $((P1Y + 10))
if within 30 ring_about "$P1X" "$P1Y"; then
  passed "the ghost's circles stand about R1's pad, not the mouse beside it"
else
  failed "no circles about R1's pad ($(white_near "$P1X" "$P1Y" -28 -28) white pixels up left of it)"
fi
FREEX=$((P1X + 90)) FREEY=$((P1Y + 70))
xdotool mousemove "$FREEX" "$FREEY"
if within 30 ring_about "$FREEX" "$FREEY"; then
  passed "far from every pad the circles follow the mouse"
else
  failed "no circles about the mouse away from the pads"
fi
shoot
left=$(white_near "$P1X" "$P1Y" -28 -28)
[ "${left:-1}" -le 2 ] || failed "the circles about R1's pad stayed behind ($left white pixels)"

# ---- The rubber band ---------------------------------------------------------------------------
xdotool mousemove "$P1X" $((P1Y + 3)) click 1
sleep 0.3
xdotool mousemove "$P2X" $((P2Y + 12))
MIDX=$(((P1X + P2X) / 2))
band_shown() { shoot && [ "$(count_colour $((MIDX - 20)) $((P1Y - 2)) 40 5 FFFFFF)" -ge 30 ]; }
if within 30 band_shown; then
  passed "the rubber band runs from R1's pad towards R2's"
else
  failed "no rubber band between the pads ($(count_colour $((MIDX - 20)) $((P1Y - 2)) 40 5 FFFFFF) white pixels)"
fi
xdotool key Escape
band_gone() { shoot && [ "$(count_colour $((MIDX - 20)) $((P1Y - 2)) 40 5 FFFFFF)" -lt 5 ]; }
if within 30 band_gone; then
  passed "Escape takes the rubber band away"
else
  failed "the rubber band stayed after Escape"
fi

# ---- Rename Net: dialog 1201 ---------------------------------------------------------------------
net_editing_item 3
xdotool mousemove "$P3X" "$P3Y" click 1
if within 100 window_named "^Edit Net Name$"; then
  passed "a click on R3's pad opens \"Edit Net Name\""
  sleep 0.5
  DIALOG=$(xdotool search --name "^Edit Net Name$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
  shoot
  face=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)
  # The selected name: highlight pixels in the edit field, neither face nor white.
  marked=$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0 FFFFFF 000000)
  echo "the dialog: ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y; $face face pixels, $marked others"
  if [ "${face:-0}" -gt $((D_WIDTH * D_HEIGHT / 3)) ] && [ "${marked:-0}" -gt 20 ]; then
    passed "the dialog is drawn with its field and buttons"
  else
    failed "the dialog is not drawn as expected ($face face pixels, $marked others)"
  fi
  focus_window "$DIALOG"
  xdotool type --delay 20 "SIGNAL"
  xdotool key Return
  if within 50 window_gone "^Edit Net Name$"; then
    passed "a new name and Enter close the dialog"
  else
    failed "the dialog stayed after a new name and Enter"
  fi
else
  failed "no \"Edit Net Name\" dialog after a click on R3's pad"
fi
shoot
finish_checks
