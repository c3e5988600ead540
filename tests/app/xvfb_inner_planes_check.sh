#!/bin/sh
# A four-layer board whose inner layers are planes, as a designer tries it on
# a private X server: the board of pl3_projectgen innerplanes (a VCC plane on
# Inner 1, a GND plane on Inner 2, R1 and R2 on the top, C1 and C2 turned
# over onto the bottom, their round through pads on every copper layer) is
# opened through the explorer and saved and listed by pl3_projectgen after
# every step; with the mouse and keys through xdotool:
#   - "Planes", "Auto Place Thermal Breaks", Run: every through pad of VCC
#     gets its four prongs on Inner 1 and every pad of GND its four on Inner
#     2, top and bottom parts alike; the log names no pad left without them,
#     and the voids about the pads are crossed on the screen;
#   - "Planes", "Auto Cut Plane", then "DRC", "Perform Full DRC": the
#     program's own thermals pass its check: no marker;
#   - a straight track drawn on Inner 1 through C1's pads (a bottom part, GND
#     and VCC) and one on Inner 2 through R1's (a top part, VCC and VIN): the
#     rule check marks each track, which joins two nets.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_inner_planes_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_inner_planes_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_inner_planes_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_inner_planes_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_pad_board innerplanes "$WORK/Inner.p3p" 8
THOU=36576
# As the README's first design does: the "Grids" pane's "1/20" row (its
# 14th), double-clicked, gives the view the grid the pads stand on.
xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
sleep 0.5  # a person's pace: the pane takes the double click, then the hand goes on
# The world point of a pad: pad_at DESIGNATOR.PIN prints "x y".
pad_at() { awk -v p="$1" '$2 == p { print $5, $6 }' "$WORK/pads"; }

list_board() {
  "$PROJECTGEN" planes "$PROJECT" Main >"$WORK/planes" || fail "the saved board's planes could not be listed"
  "$PROJECTGEN" markers "$PROJECT" Main >"$WORK/markers" || fail "the saved board's markers could not be listed"
  "$PROJECTGEN" loglines "$PROJECT" Main >"$WORK/log" || fail "the saved board's log could not be read"
  echo "the saved board: $(grep -c '^plane ' "$WORK/planes") planes, $(grep -c '^thermal ' "$WORK/planes") thermal" \
    "breaks, $(grep -c '^marker ' "$WORK/markers") markers, $(wc -l <"$WORK/log") log lines"
}
list_board
[ "$(grep -c '^plane ' "$WORK/planes")" -eq 2 ] && [ "$(grep -c '^thermal ' "$WORK/planes")" -eq 0 ] ||
  fail "the board does not start with its two planes and no thermal break"

# The void about each pad (its copper 8 pixels round, the plane cut back 4
# pixels further on every inner layer) in the last screenshot: the pixels of
# a ring 9 to 10 pixels from its centre (half a pixel up and left of the
# point the layout gives, as the view rounds it) that are not black, as "n n
# n ..." in the order of the pads. A prong or a track crossing the void draws
# there; the grid's dots (1/20 inch, 20 pixels) fall on the pads' centres.
void_ink() {
  while read -r _ _ _ _ PX PY; do
    SX=$(screen_x "$PX") SY=$(screen_y "$PY")
    printf '%s ' "$(convert "$WORK/shot.png" -crop "25x25+$((SX - 12))+$((SY - 12))" +repage \
      -fill white +opaque black \
      \( -size 25x25 xc:black -fill white -draw 'circle 11.5,11.5 11.5,21.5' -fill black -draw 'circle 11.5,11.5 11.5,20.5' \) \
      -compose multiply -composite -threshold 50% -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)"
  done <"$WORK/pads"
}
mouse_off_view
voids_whole() {
  shoot
  BEFORE=$(void_ink)
  set -- $BEFORE
  while read -r _ _ NET _ _ _; do
    [ "$NET" = VIN ] || [ "$1" -eq 0 ] || return 1
    shift
  done <"$WORK/pads"
}
within 100 voids_whole || failed "the voids about the pads of VCC and GND are not drawn whole before the run ($BEFORE)"

# "Planes" on the menu bar of a board without a selection, item n (7 "Auto
# Place Thermal Breaks").
planes_item() {
  focus_frame
  xdotool mousemove $((X + 324)) $((Y + 9)) click 1
  wait_for 150 "the Planes menu did not open" menu_shown $((X + 324))
  xdotool mousemove $((X + 340)) $((Y + 32 + ($1 - 1) * 19)) click 1
  wait_for 50 "the Planes menu stayed" menu_gone $((X + 324))
}

# ---- Auto Place Thermal Breaks -------------------------------------------------------------------------
planes_item 7
wait_for 100 "no \"Auto Thermal Break\" dialog" window_named "^Auto Thermal Break$"
D=$(xdotool search --name "^Auto Thermal Break$" | head -n 1)
focus_window "$D"
xdotool key Return
wait_for 150 "\"Auto Thermal Break\" stayed after Run" window_gone "^Auto Thermal Break$"
window_named "^Pelmora3$" && failed "the run was refused: $(xdotool search --name '^Pelmora3$' getwindowname 2>/dev/null)"
save_open_board
list_board
# Four prongs from each pad's centre, on its net's plane layer.
for net_layer in "VCC 2" "GND 3"; do
  set -- $net_layer
  net=$1 layer=$2
  for pad in $(awk -v n="$net" '$3 == n { print $2 }' "$WORK/pads"); do
    set -- $(pad_at "$pad") "$layer"
    got=$(awk -v x="$1" -v y="$2" -v l="$3" '$1 == "thermal" && $2 == l && $3 == x && $4 == y' "$WORK/planes" | wc -l)
    if [ "$got" -eq 4 ]; then
      passed "$pad gets four prongs on layer $3"
    else
      failed "$pad has $got prongs on layer $3 (of $(grep -c '^thermal ' "$WORK/planes") thermal breaks)"
    fi
  done
done
if grep -q 'No thermal break' "$WORK/log"; then
  failed "the log names pads left without thermal breaks: $(grep 'No thermal break' "$WORK/log" | cut -d' ' -f7-)"
else
  passed "the log names no pad left without thermal breaks"
fi
# On the screen: the void about each pad of a plane's net is crossed by its
# prongs; VIN's pads, on no plane of their net, are drawn as they were (their
# tracks leave them).
mouse_off_view
prongs_drawn() {
  shoot
  AFTER=$(void_ink)
  set -- $AFTER
  for was in $BEFORE; do
    read -r _ _ NET _ _ _ || return 1
    case $NET in
      VIN) [ "$1" -eq "$was" ] || return 1 ;;
      *) [ "$1" -ge $((was + 4)) ] || return 1 ;;
    esac
    shift
  done <"$WORK/pads"
}
if within 100 prongs_drawn; then
  passed "prongs cross the void of every pad of VCC and GND, VIN's are as they were (pixels in each void: $AFTER)"
else
  failed "the pads are not drawn with their prongs (pixels in each void: $AFTER; before the run: $BEFORE)"
fi

# ---- Auto Cut Plane: its question (Enter is Yes) and dialog (Enter is OK) -------------------------------------
press_enter_in() {
  wait_for 100 "no window \"$1\"" window_named "^$1\$"
  focus_window "$(xdotool search --name "^$1\$" | head -n 1)"
  sleep 0.3  # a person's pace: the window shows, then the key
  xdotool key Return
  wait_for 150 "\"$1\" stayed after Enter" window_gone "^$1\$"
}
planes_item 9
press_enter_in Autocut
press_enter_in "Auto Cut"
save_open_board
"$PROJECTGEN" polygons "$PROJECT" Main >"$WORK/polygons" || fail "the saved board's polygons could not be listed"
echo "Autocut left $(grep -c '^9 ' "$WORK/polygons") plane cut-outs"

# ---- The rule check passes the program's own thermals ------------------------------------------------
perform_full_drc
save_open_board
list_board
echo "the rule check's log: $(grep -E 'check (passed|failed)|routed|Design rule check' "$WORK/log" | cut -d' ' -f7- | tr '\n' ';')"
if grep -q '^marker ' "$WORK/markers"; then
  failed "the rule check marks the board after the thermals: $(grep '^marker ' "$WORK/markers" | cut -d' ' -f4- | sort | uniq -c | tr '\n' ';')"
else
  passed "the board with the program's thermals passes the rule check: no marker"
fi

# ---- A track on each inner layer through pads of other nets ------------------------------------------------
# "Insert", "Straight Track", a click where it starts; L over the view and the
# layer's key ("2" Inner 1, "3" Inner 2) in "Select Layer"; a click where it
# ends; Escape: inner_track KEY X1 Y1 X2 Y2.
inner_track() {
  choose_insert t
  click_at "$2" "$3"
  glide "$2" "$3" "$4" "$5"
  xdotool key l
  wait_for 150 "no \"Select Layer\" dialog after L" window_named "^Select Layer$"
  xdotool key "$1"
  wait_for 150 "the \"Select Layer\" dialog stayed after its key" no_window_named "^Select Layer$"
  focus_frame
  xdotool click 1
  sleep 0.3
  xdotool key Escape
  mouse_off_view
}
set -- $(pad_at C1.2)
C12X=$1 C12Y=$2
set -- $(pad_at C1.1)
C11X=$1
set -- $(pad_at R1.1)
R11X=$1 R11Y=$2
set -- $(pad_at R1.2)
R12X=$1
inner_track 2 $(screen_x $((C12X - 50 * THOU))) $(screen_y "$C12Y") $(screen_x $((C11X + 50 * THOU))) $(screen_y "$C12Y")
inner_track 3 $(screen_x $((R11X - 50 * THOU))) $(screen_y "$R11Y") $(screen_x "$R12X") $(screen_y "$R11Y")
save_open_board
"$PROJECTGEN" tracks "$PROJECT" Main >"$WORK/tracks" || fail "the saved board's tracks could not be listed"
# The tracks drawn: on layer 2 along C1's row, on layer 3 along R1's.
drawn_track() {
  awk -v l="$1" -v y="$2" '$1 == "track" && $2 == l && $4 == y && $6 == y { print $3, $4, $5, $6 }' "$WORK/tracks" |
    head -n 1
}
INNER1=$(drawn_track 2 "$C12Y")
INNER2=$(drawn_track 3 "$R11Y")
echo "drawn: on Inner 1 ${INNER1:-nothing}; on Inner 2 ${INNER2:-nothing}"
[ -n "$INNER1" ] && [ -n "$INNER2" ] || fail "the tracks were not drawn on the inner layers ($(tr '\n' ';' <"$WORK/tracks"))"
perform_full_drc
save_open_board
list_board
# A marker of the rule check one of whose points is the track's middle:
# marked_track NAME X1 Y1 X2 Y2.
marked_track() {
  mx=$((($2 + $4) / 2)) my=$((($3 + $5) / 2))
  if awk -v x="$mx" -v y="$my" '$1 == "marker" { text = $0 } $1 == "point" && $2 == x && $3 == y { found = text }
                              END { if (found == "") exit 1; print found }' "$WORK/markers" >"$WORK/found"; then
    passed "the rule check marks the track on $1 through pads of other nets: $(cut -d' ' -f4- "$WORK/found")"
  else
    failed "no marker on the track on $1 through pads of other nets ($(grep '^marker ' "$WORK/markers" | cut -d' ' -f4- | tr '\n' ';'))"
  fi
}
marked_track "Inner 1" $INNER1
marked_track "Inner 2" $INNER2
finish_checks
