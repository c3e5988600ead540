#!/bin/sh
# Plane nets and automatic thermal breaks as a designer uses them, checked on
# a private X server by the pixels of screenshots. A project made by
# pl3_projectgen (four round through pads, the nodes of net "GND", on a
# top-layer plane without a net) is opened through the explorer; then, with
# the mouse and keys through xdotool:
#   - "Planes", "Auto Place Thermal Breaks" says "No planes with nets
#     assigned": the plane has no net yet;
#   - a click selects the plane; "Options", "Assign Plane Net..." opens
#     "Assign Plane Net" on "<none>"; GND and OK give the plane its net, and
#     "Options", "Cancel" leaves the plane where it was;
#   - "Auto Place Thermal Breaks" again opens "Auto Thermal Break" listing
#     GND; Run draws four prongs across the void about each pad, in the
#     plane's colour, at 0, 90, 180 and 270 degrees, none at 45;
#   - "Remove Auto Placed Thermal Breaks" takes them away: the voids are
#     whole again;
#   - on a second board (pl3_projectgen thermal ... tight: the plane GND's
#     already, a pad of net SIG 5 thou off a GND pad) Run is refused: the box
#     "Cannot auto place thermal breaks, design rule violations are present"
#     is drawn, and after it no prong.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_thermal_check.png in OUTPUT_DIR, and XVFB_SHOTS
# names a folder that keeps all of them.
#   usage: xvfb_thermal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_thermal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_thermal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_thermal_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

open_pad_board thermal "$WORK/Thermal.p3p" 4

# The plane's colour: the commonest of the view.
mouse_off_view
shoot
read -r PLANE _ <<EOF
$(view_colour)
EOF
[ -n "${PLANE:-}" ] || fail "nothing is drawn on the board"
echo "the plane is #$PLANE"

# Plane-coloured pixels within 14 pixels of each pad's centre (the pad, its
# void and the prongs across it), as "n n n n".
pad_plane() {
  while read -r _ PX PY; do
    SX=$(screen_x "$PX") SY=$(screen_y "$PY")
    printf '%s ' "$(count_colour $((SX - 14)) $((SY - 14)) 29 29 "$PLANE")"
  done <"$WORK/pads"
}
# The colour at a distance from each pad's centre along a direction, for
# every pad: probe DX DY.
probe() {
  while read -r _ PX PY; do
    SX=$(screen_x "$PX") SY=$(screen_y "$PY")
    printf '%s ' "$(pixel_colour $((SX + $1)) $((SY + $2)))"
  done <"$WORK/pads"
}
BEFORE=$(pad_plane)
echo "plane pixels about the pads before: $BEFORE"

# "Planes" on the menu bar of a board without a selection.
planes_menu() {
  focus_frame
  xdotool mousemove $((X + 324)) $((Y + 9)) click 1
  wait_for 150 "the Planes menu did not open" menu_shown $((X + 324))
}
# Item n of the Planes menu (1 "Plane" ... 7 "Auto Place Thermal Breaks",
# 8 "Remove Auto Placed Thermal Breaks").
planes_item() {
  planes_menu
  xdotool mousemove $((X + 340)) $((Y + 32 + ($1 - 1) * 19)) click 1
  sleep 0.5
}

# ---- Auto Thermal Break before the plane has a net ------------------------------------------------------
planes_item 7
# Enter on the message box "Pelmora3" ($BOX); it must go.
close_message_box() {
  answer_box "$BOX" Return
  within 50 window_gone "^Pelmora3$" || failed "the message box stayed after Enter"
}
if within 100 window_named "^Pelmora3$"; then
  passed "without a plane net, Auto Place Thermal Breaks says so"
  BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
  close_message_box
else
  failed "no \"No planes with nets assigned\" box"
fi
window_named "^Auto Thermal Break$" && failed "dialog 1153 opened for a plane without a net"

# ---- Assign Plane Net: dialog 1026 on the selected plane --------------------------------------------
read -r _ P1X P1Y <"$WORK/pads"
PICKX=$(($(screen_x "$P1X") + 50)) PICKY=$(($(screen_y "$P1Y") + 20))
focus_frame
xdotool mousemove "$PICKX" "$PICKY" click 1
sleep 0.5
# "Options" stands on the menu bar while a selection is edited.
OPTIONS=$((X + 177))
options_menu() {
  focus_frame
  xdotool mousemove "$OPTIONS" $((Y + 9)) click 1
  wait_for 150 "the Options menu did not open" menu_shown "$OPTIONS"
}
options_menu
xdotool key n
if within 100 window_named "^Assign Plane Net$"; then
  passed "\"Assign Plane Net...\" of the selected plane opens dialog 1026"
else
  failed "no \"Assign Plane Net\" dialog"
fi
D=$(xdotool search --name "^Assign Plane Net$" | head -n 1)
focus_window "$D"
xdotool key Down
sleep 0.3
shoot
xdotool key Return
within 50 window_gone "^Assign Plane Net$" || failed "\"Assign Plane Net\" stayed after OK"
# Cancel leaves the plane as it stood; its net stays.
options_menu
xdotool mousemove $((OPTIONS + 16)) $((Y + 51)) click 1
sleep 0.5
mouse_off_view
shoot
UNMOVED=$(pad_plane)
[ "$UNMOVED" = "$BEFORE" ] || failed "the plane is not drawn as it was after Cancel ($UNMOVED, before $BEFORE)"

# ---- Auto Thermal Break: dialog 1153, then the prongs ------------------------------------------------------
planes_item 7
if within 100 window_named "^Auto Thermal Break$"; then
  passed "with GND on the plane, Auto Place Thermal Breaks opens \"Auto Thermal Break\""
else
  failed "no \"Auto Thermal Break\" dialog after the plane got its net"
fi
D=$(xdotool search --name "^Auto Thermal Break$" | head -n 1)
focus_window "$D"
shoot
xdotool key Return
within 100 window_gone "^Auto Thermal Break$" || failed "\"Auto Thermal Break\" stayed after Run"
mouse_off_view
prongs_drawn() {
  shoot
  AFTER=$(pad_plane)
  set -- $BEFORE
  for n in $AFTER; do
    [ "$n" -gt $(($1 + 40)) ] || return 1
    shift
  done
}
if within 100 prongs_drawn; then
  passed "every pad's void is crossed by prongs in the plane's colour ($AFTER plane pixels, before $BEFORE)"
else
  failed "no prongs about the pads (${AFTER:-no} plane pixels, before $BEFORE)"
fi
# Across the void (10 pixels out): the plane's colour at 0, 90, 180 and 270
# degrees, the void (black, or a grid dot) at 45.
for d in "10 0" "0 10" "-10 0" "0 -10"; do
  for c in $(probe $d); do
    [ "$c" = "$PLANE" ] || { failed "no prong at offset $d from a pad (#$c)"; break; }
  done
done
for c in $(probe 7 7); do
  [ "$c" != "$PLANE" ] || { failed "a prong at 45 degrees"; break; }
done

# ---- Remove Auto Placed Thermal Breaks ----------------------------------------------------------------------
planes_item 8
mouse_off_view
prongs_gone() {
  shoot
  GONE=$(pad_plane)
  [ "$GONE" = "$BEFORE" ]
}
if within 100 prongs_gone; then
  passed "Remove Auto Placed Thermal Breaks leaves the voids whole again ($GONE plane pixels)"
else
  failed "the prongs stayed (${GONE:-no} plane pixels, before $BEFORE)"
fi
# ---- A board with a violation: the run is refused ------------------------------------------------------
"$PROJECTGEN" thermal "$WORK/Tight.p3p" Main tight >/dev/null || fail "the board with a violation could not be written"
# "File" of the board's menu bar, "Open General...".
open_file_menu document
xdotool key g
wait_for 50 "no open dialog over the board" window_focused "^Open$"
xdotool type --delay 10 "$WORK/Tight.p3p"
xdotool key Return
wait_for 50 "no explorer over the board" window_named "^Exploring "
open_first_explorer_item
mouse_off_view
shoot
TIGHT=$(pad_plane)
planes_item 7
if within 100 window_named "^Auto Thermal Break$"; then
  D=$(xdotool search --name "^Auto Thermal Break$" | head -n 1)
  focus_window "$D"
  xdotool key Return
else
  failed "no \"Auto Thermal Break\" dialog on the board with a violation"
fi
if within 150 window_named "^Pelmora3$"; then
  BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$BOX" | sed 's/^/B_/')"
  sleep 0.3
  shoot
  # The box is drawn: its face (the dialog grey) and the dark strokes of its text.
  FACE=$(pixel_colour $((B_X + 4)) $((B_Y + B_HEIGHT / 2)))
  INK=$(count_other "$B_X" "$B_Y" "$B_WIDTH" "$B_HEIGHT" "$FACE")
  echo "refusal box ${B_WIDTH}x${B_HEIGHT} at $B_X,$B_Y: face #$FACE, $INK other pixels"
  if [ -n "$FACE" ] && [ "$FACE" != "000000" ] && [ "${INK:-0}" -gt 200 ] && [ "$B_WIDTH" -gt 300 ]; then
    passed "a board breaking a clearance rule gets the refusal box"
  else
    failed "the refusal box is not drawn (${B_WIDTH}x${B_HEIGHT}, face #$FACE, $INK other pixels)"
  fi
  close_message_box
else
  failed "no refusal box on a board with a violation"
fi
mouse_off_view
shoot
# No void crossed by prongs (they add some 80 plane pixels a pad; the
# marker's white leader may take a few).
NOW=$(pad_plane)
set -- $TIGHT
for n in $NOW; do
  [ "$n" -le $(($1 + 20)) ] || { failed "prongs were drawn on the refused board ($NOW, before $TIGHT)"; break; }
  shift
done
finish_checks
