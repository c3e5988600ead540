#!/bin/sh
# Rip-up and the pin swap tool as a designer uses them, checked on a private
# X server by the pixels of screenshots. A project made by pl3_projectgen (a
# lone top-layer track, a run of two tracks, and a placed symbol U1 of pads
# 1, 2 and 3 whose netlist lets the three be swapped) is opened through the
# explorer; then, with the mouse and keys through xdotool:
#   - a click on the end of the run's second track holds it by that end;
#     Backspace takes that track away and the first track's end comes to the
#     mouse instead, following it; a click puts it down;
#   - "Straight Track" begun at the lone track's end and drawn on: Backspace
#     takes the lone track away, and the rubber band now runs from its far
#     end; a click stores the segment from there;
#   - "Symbols", "Swap Single Pins" and a click on U1's pad 2: the menu of the
#     pins it may be swapped with opens at the mouse;
#   - F2 saves the board, and our reader finds the two tracks the edits left.
# Every check runs and reports; the test fails when any failed. The last
# screenshot (the pin swap menu) is kept as xvfb_rip_up_check.png in
# OUTPUT_DIR, and XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_rip_up_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_rip_up_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_rip_up_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_rip_up_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/RipUp.p3p"
"$PROJECTGEN" ripup "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
# The lone track (its second end is drawn on from), the run's two tracks.
read -r _ _ LONEX1 LONEY LONEX2 _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 1p)
EOF
read -r _ _ RUNX1 RUNY RUNX2 _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 2p)
EOF
read -r _ _ _ _ ENDX _ _ <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 3p)
EOF
read -r _ _ _ PADX PADY <<EOF
$(grep '^pad U1 2 ' "$WORK/layout")
EOF
[ -n "${ENDX:-}" ] && [ -n "${PADY:-}" ] || fail "the test project does not hold the tracks and pads expected"
MM=1440000

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
# A board point in millimetres from the run's first end, on the screen.
sx() { screen_x $((RUNX1 + $1 * MM)); }
sy() { screen_y $((RUNY + $1 * MM)); }
mouse_off_view() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}
mouse_off_view
shoot
# The tracks' colour, between two of the grid's dots.
COPPER=$(pixel_colour $(($(sx 2) + 7)) "$(sy 0)")
echo "view ${VW}x${VH} at $VX,$VY; top copper #$COPPER"
[ -n "$COPPER" ] && [ "$COPPER" != 000000 ] || fail "the opened board does not show its tracks"
GRID=FFFF00
# Pixels drawn in a box (x y w h) over the background, the cross-hair and the grid.
drawn_in() { shoot && count_other "$1" "$2" "$3" "$4" 000000 FFFFFF "$GRID" 0000FF; }
copper_in() { shoot && count_colour "$1" "$2" "$3" "$4" "$COPPER"; }
no_copper_in() { [ "$(copper_in "$@")" -le 2 ]; }
# Backspace, and the track in the box (x y w h) is to go: backspace_takes WHAT PIXELS-BEFORE X Y W H.
backspace_takes() {
  what=$1 before=$2
  shift 2
  xdotool key BackSpace
  sleep 0.5
  if within 30 no_copper_in "$@"; then
    passed "Backspace took $what away ($before pixels of #$COPPER before)"
  else
    failed "$what still shows after Backspace ($(copper_in "$@") pixels of #$COPPER)"
  fi
}

# ---- The selected track held by one end ----------------------------------------------------
# The run's second track: a box along its middle, clear of the first.
SECONDBOX="$(sx 6) $(($(sy 0) - 3)) $(($(sx 9) - $(sx 6))) 7"
second=$(copper_in $SECONDBOX)
[ "${second:-0}" -gt 20 ] || failed "the run's second track is not drawn ($second pixels of #$COPPER)"
focus_frame
xdotool mousemove "$(sx 10)" "$(sy 0)"
sleep 0.3
xdotool click 1
sleep 0.5
HX=$(sx 10) HY=$(sy 4)
xdotool mousemove "$HX" "$HY"
sleep 0.5
backspace_takes "the held track" "$second" $SECONDBOX
# The first track's outline now ends at the mouse (where the held end was:
# the drag keeps its end on the fine grid, up to a millimetre off the
# mouse), and follows it.
ghost_at() { [ "$(copper_in $(($1 - 20)) $(($2 - 20)) 41 41)" -ge 20 ]; }
if within 30 ghost_at "$HX" "$HY"; then
  passed "the first track's end came to the mouse"
else
  failed "no outline of the first track at the mouse ($(copper_in $((HX - 20)) $((HY - 20)) 41 41) pixels)"
fi
keep_shot() { [ -n "${XVFB_SHOTS:-}" ] && mkdir -p "$XVFB_SHOTS" && cp "$WORK/shot.png" "$XVFB_SHOTS/$1.png"; return 0; }
keep_shot held
HX=$(sx 11) HY=$(sy 6)
xdotool mousemove "$HX" "$HY"
if within 30 ghost_at "$HX" "$HY"; then
  passed "the taken-up end follows the mouse"
else
  failed "the taken-up end did not follow the mouse"
fi
xdotool click 1
sleep 0.5

# ---- Backspace while a track is drawn --------------------------------------------------------
# A box along the lone track's middle, clear of what is drawn after.
LONEBOX="$(($(screen_x "$LONEX1") + 10)) $(($(screen_y "$LONEY") - 3)) $(($(screen_x "$LONEX2") - $(screen_x "$LONEX1") - 30)) 7"
lone=$(copper_in $LONEBOX)
[ "${lone:-0}" -gt 20 ] || failed "the lone track is not drawn ($lone pixels of #$COPPER)"
choose_insert t
FROMX=$(screen_x "$LONEX2") FROMY=$(screen_y "$LONEY")
xdotool mousemove "$FROMX" "$FROMY"
sleep 0.3
xdotool click 1
sleep 0.3
TOX=$FROMX TOY=$((FROMY + 5 * MM / ZOOM))
xdotool mousemove "$TOX" $((TOY - 20))
sleep 0.2
xdotool mousemove "$TOX" "$TOY"
sleep 0.3
backspace_takes "the lone track" "$lone" $LONEBOX
# The rubber band runs from the far end to the mouse: drawn about the middle of that line.
MIDX=$((($(screen_x "$LONEX1") + TOX) / 2)) MIDY=$(((FROMY + TOY) / 2))
band() { [ "$(drawn_in $((MIDX - 8)) $((MIDY - 8)) 17 17)" -ge 6 ]; }
if within 30 band; then
  passed "drawing goes on from the far end of the lone track"
else
  failed "no rubber band from the far end ($(drawn_in $((MIDX - 8)) $((MIDY - 8)) 17 17) pixels about its middle)"
fi
keep_shot drawing
xdotool click 1
sleep 0.3
xdotool key Escape
sleep 0.3

# ---- Swap Single Pins on U1's pad 2 -------------------------------------------------------------
focus_frame
xdotool mousemove $((X + 272)) $((Y + 9)) click 1
wait_for 150 "the Symbols menu did not open" menu_shown $((X + 272))
xdotool key p
sleep 0.5
PX=$(screen_x "$PADX") PY=$(screen_y "$PADY")
xdotool mousemove "$PX" "$PY"
sleep 0.3
xdotool click 1
# The menu opens at the mouse: a block of the menu face below and right of it.
swap_menu() {
  shoot
  FACE=$(convert "$WORK/shot.png" -crop "120x60+$((PX + 4))+$((PY + 4))" +repage -fill black +opaque "#F0F0F0" \
    -fill white -opaque "#F0F0F0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${FACE:-0}" -gt 2000 ]
}
if within 50 swap_menu; then
  passed "a click on pad 2 opens the menu of its swap partners ($FACE face pixels at the mouse)"
else
  failed "no pin swap menu at the mouse (${FACE:-no} face pixels)"
fi
cp "$WORK/shot.png" "$WORK/menu_shot.png"
keep_shot menu
xdotool key Escape
sleep 0.3
mouse_off_view

# ---- What the edits left, saved ------------------------------------------------------------------
xdotool key F2
sleep 1
list_tracks "$PROJECT" Main
# The put-down track keeps its first end; its second is where the mouse put
# it (the drag keeps the end on the fine grid: within two millimetres).
put_down() {
  awk -v x="$RUNX1" -v y="$RUNY" -v ex=$((RUNX1 + 11 * MM)) -v ey=$((RUNY + 6 * MM)) -v mm="$MM" '
    function abs(v) { return v < 0 ? -v : v }
    $3 == x && $4 == y && abs($5 - ex) <= 2 * mm && abs($6 - ey) <= 2 * mm { found = 1 } END { exit !found }' "$WORK/tracks"
}
drawn="track 1 $LONEX1 $LONEY $LONEX2 $((LONEY + 5 * MM))"
if [ "$(track_count)" -eq 2 ] && put_down && grep -q "^$drawn " "$WORK/tracks"; then
  passed "the saved board holds the put-down track and the one drawn from the far end"
else
  failed "the saved board holds: $(cat "$WORK/tracks")"
fi
cp "$WORK/menu_shot.png" "$WORK/shot.png"
open_file_menu document
xdotool key x
wait_for_exit
finish_checks
