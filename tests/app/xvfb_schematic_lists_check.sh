#!/bin/sh
# The schematic's list dialogs on a private X server, checked by the pixels
# of screenshots: "Schematic", "Edit Global Nets..." lists VCC and GND; "New..."
# adds a name that is still listed when the dialog opens again; "Edit Net
# Merge List..." opens "User Merged Nets".
#   usage: xvfb_schematic_lists_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_lists_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_schematic_lists_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# Text pixels (neither white nor the dialog's grey) of the list, the white
# box at the top left of the named dialog, from a new screenshot.
text_pixels() {
  id=$(xdotool search --name "$1" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/D/')"
  shoot
  count_other $((DX + 12)) $((DY + 12)) $((DWIDTH / 2)) $((DHEIGHT / 2)) FFFFFF F0F0F0
}
list_drawn() { [ "$(text_pixels "$1")" -gt 100 ]; }

open_global_nets() {
  choose_from_menu 158 Schematic g
  wait_for 50 "no Global Nets dialog" window_named "^Global Nets$"
  wait_for 50 "the Global Nets list shows no names" list_drawn "^Global Nets$"
}

start_xvfb
start_program
new_schematic

open_global_nets
first=$(text_pixels "^Global Nets$")
[ "${first:-0}" -gt 100 ] || fail "the Global Nets dialog shows no text ($first pixels)"
passed "Edit Global Nets... opened the dialog ($first text pixels)"

# New...: the prompt "New" takes a name.
xdotool key Tab space
wait_for 50 "no New prompt" window_focused "^New$"
xdotool type --delay 10 "VDD_CORE_3V3"
xdotool key Return
wait_for 50 "the New prompt stayed" no_window_named "^New$"
sleep 0.5
added=$(text_pixels "^Global Nets$")
[ "$added" -gt $((first + 40)) ] || fail "the new name is not listed ($first then $added pixels)"
passed "New... listed the new name ($added text pixels)"
# OK, the third button down the right side.
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^Global Nets$" | head -n 1)" | sed 's/^/D/')"
xdotool mousemove $((DX + DWIDTH - 49)) $((DY + DHEIGHT - 49)) click 1
wait_for 50 "the Global Nets dialog stayed after OK" no_window_named "^Global Nets$"

open_global_nets
again=$(text_pixels "^Global Nets$")
[ "$again" -gt $((first + 40)) ] || fail "the name was not kept ($again pixels)"
passed "OK kept the name: the dialog lists it again ($again text pixels)"
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
xdotool key Escape
wait_for 50 "Cancel did not close Global Nets" no_window_named "^Global Nets$"

choose_from_menu 158 Schematic m
wait_for 50 "no User Merged Nets dialog" window_named "^User Merged Nets$"
passed "Edit Net Merge List... opened User Merged Nets"
xdotool key Escape
wait_for 50 "Cancel did not close User Merged Nets" no_window_named "^User Merged Nets$"
end_by_sigterm "after the dialogs"
echo "passed: all"
