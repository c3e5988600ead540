#!/bin/sh
# The attribute dialogs of placed symbols on the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1 wired and packaged, each
# showing its designator over it and its value under it) on a private X
# server, checked by the windows that open, the pixels of screenshots and
# the saved design listed (pl3_projectgen listing):
#   - F7 over R2's body opens "Edit Symbol Instance Attributes"; so do
#     "Symbols", "Edit Symbol Attributes..." and a click on R2's designator;
#     F8 over C1's body opens "Edit Package Instance Attributes", and so do
#     "Symbols", "Edit Package Attributes..." and a click on R1's pin end;
#     Cancel closes each;
#   - "Tools", "Packager...", R2's row, "Edit Package Attributes...", its
#     value 10k made 22k, OK and OK: the schematic draws R2's value anew;
#     saved, R2's value and its package instance's read 22k and nothing
#     else changed; closed and
#     opened again, it is drawn and listed so.
# The last screenshot is kept as xvfb_symbol_attributes_check.png in
# OUTPUT_DIR; XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_symbol_attributes_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_attributes_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_attributes_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

TEXT=808000  # the colour of the parts' texts

open_first_schematic
find_view
mouse_off_view
sort "$WORK/listing.0" >"$WORK/sorted.0"

# The attribute dialog TITLE opened by what came before it, then closed by
# its Cancel: opened WHAT TITLE.
opened() {
  if poll_for 100 window_named "^$2\$"; then
    passed "$1 opened \"$2\""
    find_dialog "^$2\$"
    focus_window "$D"
    xdotool mousemove $((D_X + 370)) $((D_Y + 241)) click 1
    wait_for 50 "\"$2\" stayed after Cancel" window_gone "^$2\$"
  else
    failed "$1 opened no \"$2\""
  fi
}
# "Symbols" (the seventh item of a maximised schematic's bar) and its line N
# (from 0: 4 "Edit Symbol Attributes...", 5 "Edit Package Attributes..."),
# the mouse then at X Y and a click: symbols_tool_at N X Y.
symbols_tool_at() {
  menu_line 301 "$1"
  click_at "$2" "$3"
}
key_over() {
  focus_frame
  mouse_seen_at "$1" "$2"
  xdotool key "$3"
}

# ---- 8: the attribute dialogs of the symbol at the cursor and of the one clicked ------
set -- $(layout_point body R2)
key_over "$1" "$2" F7
opened "F7 over R2's body" "Edit Symbol Instance Attributes"
set -- $(awk '$1 == "text" && $2 == "R2" && $3 == "designator" { print $4, $5 }' "$WORK/sorted.0")
symbols_tool_at 4 "$(sx "$1")" $(($(sy "$2") - 8))
opened "\"Symbols\", \"Edit Symbol Attributes...\" and a click on R2's designator" "Edit Symbol Instance Attributes"
focus_frame
xdotool key Escape
set -- $(layout_point body C1)
key_over "$1" "$2" F8
opened "F8 over C1's body" "Edit Package Instance Attributes"
set -- $(awk '$1 == "pin" && $2 == "R1" && $3 == "1" { print $4, $5 }' "$WORK/sorted.0")
symbols_tool_at 5 "$(sx "$1")" "$(sy "$2")"
opened "\"Symbols\", \"Edit Package Attributes...\" and a click on R1's pin end" "Edit Package Instance Attributes"
focus_frame
xdotool key Escape
mouse_off_view

# ---- 9: a value changed in the packager is the value drawn --------------------------
set -- $(awk '$1 == "text" && $2 == "R2" && $3 == "value" { print $4, $5 }' "$WORK/sorted.0")
VALUE="$(($(sx "$1") - 30)) $(($(sy "$2") - 3)) 60 31"
convert "$WORK/shot.png" -crop "$(set -- $VALUE; echo "$3x$4+$1+$2")" +repage "$WORK/value_before.png"
choose_from_menu 250 Tools p
find_dialog "^Packages$"
PACKAGES=$D PX=$D_X PY=$D_Y
# The rows stand in designator order: C1, R1, R2.
xdotool mousemove $((PX + 30)) $((PY + 76)) click 1
sleep 0.3  # a hand's pace: the row is chosen, then the button
xdotool mousemove $((PX + 523)) $((PY + 20)) click 1
find_dialog "Edit Package Instance Attributes"
# The value cell of the second row: the instance packaging made carries its
# package's "NAME" (RES), then its "VALUE" (10k).
xdotool mousemove $((D_X + 260)) $((D_Y + 58)) click --repeat 2 --delay 120 1
sleep 0.3  # the cell's editor opens under the double click
xdotool key ctrl+a
xdotool type --delay 10 22k
xdotool key Return
xdotool mousemove $((D_X + 302)) $((D_Y + 241)) click 1
wait_for 50 "\"Edit Package Instance Attributes\" stayed after OK" window_gone "Edit Package Instance Attributes"
focus_window "$PACKAGES"
xdotool mousemove $((PX + 523)) $((PY + 254)) click 1
wait_for 50 "\"Packages\" stayed after OK" window_gone "^Packages$"
mouse_off_view
value_redrawn() {
  shoot
  convert "$WORK/shot.png" -crop "$(set -- $VALUE; echo "$3x$4+$1+$2")" +repage "$WORK/value_after.png"
  [ "$(count_colour $VALUE "$TEXT")" -gt 20 ] &&
    [ "$(compare -metric AE "$WORK/value_before.png" "$WORK/value_after.png" null: 2>&1)" != 0 ]
}
within 30 value_redrawn && passed "the schematic draws R2's value anew after the packager's change" ||
  failed "the schematic still draws R2's old value"
save_open_board
listed "$WORK/sorted.1"
# R2's drawn value and its package instance's "VALUE" are one value: both
# lines change, every other line stays.
if grep -q "^text R2 value .* 22k$" "$WORK/sorted.1" && grep -q "^instance R2 .* VALUE=22k\( \|$\)" "$WORK/sorted.1" &&
  [ "$(grep -Ev '^(text R2 value|instance R2) ' "$WORK/sorted.0")" = "$(grep -Ev '^(text R2 value|instance R2) ' "$WORK/sorted.1")" ]; then
  passed "saved, R2's value and its instance's read 22k and nothing else changed"
else
  failed "the saved design does not show R2's value 22k alone:"
  diff "$WORK/sorted.0" "$WORK/sorted.1"
fi
cp "$WORK/value_after.png" "$WORK/value_saved.png"
exit_program
reopen_newest
listed "$WORK/sorted.2"
cmp -s "$WORK/sorted.1" "$WORK/sorted.2" && passed "opened again, R2's value is listed as saved" ||
  failed "opened again, the design differs from the one saved"
shoot
convert "$WORK/shot.png" -crop "$(set -- $VALUE; echo "$3x$4+$1+$2")" +repage "$WORK/value_again.png"
[ "$(compare -metric AE "$WORK/value_saved.png" "$WORK/value_again.png" null: 2>&1)" = 0 ] &&
  passed "opened again, R2's value is drawn as it was saved" ||
  failed "opened again, R2's value is drawn otherwise than it was saved"
finish_checks
