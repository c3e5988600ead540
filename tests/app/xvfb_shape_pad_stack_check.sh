#!/bin/sh
# The shape and pad-stack editors as a designer meets them, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Shape..." asks "Create New Shape" and opens a shape window in which
# "Insert", "Straight Line" and two clicks draw a line; "New PCB Pad
# Stack..." asks "Create New Padstack" and opens a pad-stack window in which
# "Insert", "Plated Through Hole" and a click place a hole.
#   usage: xvfb_shape_pad_stack_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_shape_pad_stack_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_shape_pad_stack_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The pixels of the view's commonest colour other than the background and
# the white cross hairs: what has been drawn.
drawn_pixels() {
  shoot
  set -- $(view_colour) 0
  echo "${2:-0}"
}
# A new library item through File, New and its key; the new-object dialog
# under its caption is answered with Enter.
new_item() {
  focus_frame
  open_file_menu "${3:-}"
  xdotool key n
  sleep 0.3
  xdotool key "$1"
  wait_for 50 "no \"$2\" dialog" window_named "^$2$"
  xdotool key Return
  wait_for 50 "the \"$2\" dialog stayed" no_window_named "^$2$"
  sleep 1
  find_view
}
# A drop-down menu below the bar item at x: the menu's face colour over the
# black view, below the window's tab row (whose face colour would pass).
drop_down_shown() {
  import -window root "$WORK/menu.png" 2>/dev/null
  face=$(convert "$WORK/menu.png" -crop "60x60+$(($1 + 4))+$((Y + 50))" +repage -fill black +opaque "#F0F0F0" \
    -fill white -opaque "#F0F0F0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${face:-0}" -gt 1500 ]
}
# Insert and one of its items by its key. "Insert" follows the kind's own
# menu ("Shape", "Pad Stack") on the bar, and an editor with the keyboard
# shows "Options" before them when it has a tool's options; the first of
# the places where a menu opens is taken: choose_from_insert KEY AT...
choose_from_insert() {
  # A click in the view gives it the keyboard (an editor eats the click that
  # activates it), so that the tool's clicks that follow all count.
  xdotool mousemove $((VX + 8)) $((VY + 8))
  sleep 0.2
  xdotool click 1
  sleep 0.4
  focus_frame
  key=$1
  shift
  for dx in "$@"; do
    at=$((X + dx))
    xdotool mousemove "$at" $((Y + 9))
    sleep 0.3
    xdotool click 1
    sleep 0.5
    if within 30 drop_down_shown "$at"; then
      xdotool key "$key"
      sleep 0.4
      return 0
    fi
    xdotool key Escape
    sleep 0.3
  done
  fail "the Insert menu did not open"
}

start_xvfb
start_program
new_item h "Create New Shape"
echo "passed: New PCB Shape made a shape window (view ${VW}x${VH} at $VX,$VY)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
[ "$(drawn_pixels)" -lt 50 ] || fail "the new shape is not empty"
choose_from_insert l 244 192
MIDY=$((VY + VH / 2))
click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 100 ] || fail "no line drawn in the shape ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/shape.png"
echo "passed: Insert, Straight Line and two clicks drew a line in the shape ($drawn pixels)"

new_item t "Create New Padstack" document
echo "passed: New PCB Pad Stack made a pad-stack window (view ${VW}x${VH} at $VX,$VY)"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
[ "$(drawn_pixels)" -lt 50 ] || fail "the new pad stack is not empty"
choose_from_insert t 218 270
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool key Escape
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 20 ] || fail "no hole placed in the pad stack ($drawn pixels)"
echo "passed: Insert, Plated Through Hole and a click placed a hole ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/pad_stack.png"
cp "$WORK/shape.png" "$WORK/shot.png"
finish_checks
