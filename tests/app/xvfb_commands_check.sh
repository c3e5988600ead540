#!/bin/sh
# Keys and menus of a board on a private X server: a new board, a polygon
# entered with the N key, a click and Enter at each further corner and
# finished with Esc (drawn in the top layer's red once the view is
# refreshed with Shift+F12); Symbols, Fix All; and Nets, Net Editing,
# Enabled, whose check mark appears in the pop-up.
#   usage: xvfb_commands_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_commands_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_commands_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
new_board

# A polygon: N, the first corner clicked, Enter at three more, Esc.
focus_frame
LEFT=$((VX + VW / 10)) RIGHT=$((VX + 7 * VW / 10)) TOP=$((VY + VH / 8)) BOTTOM=$((VY + 5 * VH / 8))
xdotool mousemove "$LEFT" "$TOP"
sleep 0.3
xdotool key n
sleep 0.4
xdotool click 1
sleep 0.4
for corner in "$RIGHT $TOP" "$RIGHT $BOTTOM" "$LEFT $BOTTOM"; do
  xdotool mousemove $corner
  sleep 0.3
  xdotool key Return
  sleep 0.4
done
xdotool key Escape
sleep 0.5
xdotool mousemove $(((LEFT + RIGHT) / 2)) $(((TOP + BOTTOM) / 2))
sleep 0.2
xdotool key shift+F12
sleep 0.6
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.4
shoot
red=$(count_colour "$VX" "$VY" "$VW" "$VH" FF0000)
area=$(((RIGHT - LEFT) * (BOTTOM - TOP)))
[ "$red" -gt $((area / 2)) ] || fail "Esc did not finish the polygon ($red red pixels for $area)"
echo "passed: Esc finished the polygon ($red red pixels)"

# Symbols, Fix All: the menu's fifth item.
focus_frame
xdotool mousemove $((X + 272)) $((Y + 9)) click 1
wait_for 150 "the Symbols menu did not open" menu_shown $((X + 272))
xdotool mousemove $((X + 283)) $((Y + 108)) click 1
sleep 0.5
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended at Symbols, Fix All"
echo "passed: Symbols, Fix All ran"

# Nets, Net Editing: no check mark at "Enabled", then one. The pop-up
# stands right of the Nets menu, over the Info pane, whose face shares the
# menu's colour: the pop-up is seen as the pixels that differ there from the
# picture with no menu open (its frame and its items' texts).
probe_area() {
  import -window root "$WORK/menu.png" 2>/dev/null
  convert "$WORK/menu.png" -crop "100x90+$((X + 600))+$((Y + 195))" +repage "$1" 2>/dev/null
}
probe_area "$WORK/under.png"
net_editing_shown() {
  probe_area "$WORK/probe.png"
  differ=$(compare -metric AE "$WORK/under.png" "$WORK/probe.png" null: 2>&1 | sed 's/[^0-9].*//')
  [ "${differ:-0}" -gt 600 ]
}
net_editing_gone() { ! net_editing_shown; }
nets_menu_gone() { ! menu_shown $((X + 403)); }
check_mark() {
  focus_frame
  xdotool mousemove $((X + 403)) $((Y + 9)) click 1
  wait_for 150 "the Nets menu did not open" menu_shown $((X + 403))
  xdotool key e
  wait_for 150 "the Net Editing pop-up did not open" net_editing_shown
  sleep 0.2
  shoot
  convert "$WORK/shot.png" -crop "14x14+$((X + 599))+$((Y + 182))" +repage -colorspace gray -threshold 25% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
before=$(check_mark)
xdotool key Return
wait_for 150 "the Net Editing pop-up stayed" net_editing_gone
after=$(check_mark)
xdotool key Escape
wait_for 150 "the Net Editing pop-up stayed open" net_editing_gone
xdotool key Escape
wait_for 150 "the Nets menu stayed open" nets_menu_gone
[ "${before:-1}" -eq 0 ] || fail "a check mark at Enabled before it was chosen ($before pixels)"
[ "${after:-0}" -gt 8 ] || fail "no check mark at Enabled after it was chosen ($after pixels)"
echo "passed: Nets, Net Editing, Enabled shows its check mark ($after pixels)"

# File, Exit; the changed board is closed without saving: "No", the middle
# button of the question.
open_file_menu document
xdotool key x
wait_for 100 "no question to save the board" window_named "^Pelmora3$"
sleep 0.3
BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$BOX" | sed 's/^/BOX_/')"
xdotool mousemove $((BOX_X + BOX_WIDTH / 2)) $((BOX_Y + BOX_HEIGHT - 22)) click 1
wait_for_exit
