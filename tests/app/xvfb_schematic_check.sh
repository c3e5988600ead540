#!/bin/sh
# A schematic as a designer makes it, checked on a private X server by the
# pixels of screenshots: "File", "New", "New Schematic..." opens a schematic
# window; "Insert", "Wire" and two clicks across the view draw a wire; the
# cross-hair goes when the mouse leaves the view, after a wheel zoom too,
# and none stays from a zoom while another window has the keyboard; "New
# Page" shows an empty page; "Goto Previous Page" shows the wire again;
# "Save As" writes the project; a new start opens it from the recent list
# with its wire drawn.
#   usage: xvfb_schematic_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_schematic_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The pixels of the view's commonest colour other than the background (the
# cross hairs, white, are not counted).
wire_pixels() {
  shoot
  set -- $(view_colour) 0
  echo "${2:-0}"
}

start_xvfb
start_program
new_schematic
echo "passed: New Schematic made a schematic window (view ${VW}x${VH} at $VX,$VY)"
[ "$(wire_pixels)" -lt 50 ] || fail "the new page is not empty"

MIDY=$((VY + VH / 2))
draw_schematic_wire $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(wire_pixels)
[ "$drawn" -gt 100 ] || fail "no wire drawn in the view ($drawn pixels)"
cp "$WORK/shot.png" "$WORK/wire.png"
echo "passed: Insert, Wire and two clicks drew a wire ($drawn pixels)"

check_crosshair_leaves $((VX + 70)) $((VY + 50))
check_crosshair_leaves_after_wheel $((VX + VW / 2)) $((VY + VH / 2))

# Schematic, New Page: the new page shows nothing; Goto Previous Page shows the wire.
focus_frame
xdotool mousemove $((X + 158)) $((Y + 9)) click 1
wait_for 150 "the Schematic menu did not open" menu_shown $((X + 158))
# "&New Page" shares its key with "Goto &Next Page": the first press marks it.
xdotool key n Return
sleep 1
[ "$(wire_pixels)" -lt 50 ] || fail "the new page shows the first page's wire"
echo "passed: New Page showed an empty page"
focus_frame
xdotool mousemove $((X + 158)) $((Y + 9)) click 1
wait_for 150 "the Schematic menu did not open" menu_shown $((X + 158))
xdotool key p
sleep 1
[ "$(wire_pixels)" -gt 100 ] || fail "page 1 lost its wire"
echo "passed: Goto Previous Page showed the wire again"

# File, Save As: a project and the schematic's name.
PROJECT="$WORK/Sheets.p3p"
open_save_dialog
xdotool type --delay 10 "$PROJECT"
xdotool key Return
wait_for 50 "no name asked for the schematic" window_focused "^Save Schematic As$"
xdotool key ctrl+a
xdotool type --delay 10 Main
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Schematic As$"
wait_for 50 "no project written" test -s "$PROJECT"
echo "passed: Save As wrote the project"
exit_program

# A new start: File, &1 opens the schematic again with its wire.
reopen_newest
drawn=$(wire_pixels)
[ "$drawn" -gt 100 ] || fail "the reopened schematic shows no wire ($drawn pixels)"
echo "passed: the recently-used entry opened the schematic again, its wire drawn"
cp "$WORK/shot.png" "$WORK/reopened.png"
cp "$WORK/wire.png" "$WORK/shot.png"
finish_checks
