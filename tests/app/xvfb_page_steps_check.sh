#!/bin/sh
# Each step made on a copied page is a step of its own, on a private X
# server: the README's first schematic (pl3_projectgen firstschematic)
# opened through the explorer, a move made on page 1 first (so that the
# window has counted steps there), then "Schematic", "Copy Page"; every step
# saved and listed (pl3_projectgen listing):
#   - the copies are packaged into the package definitions the schematic
#     holds: no definition is added;
#   - on page 2, C1's copy moved (Down, Down, Enter), then R2's copy (Left,
#     Left, Enter); "New Page", then Page Up back to page 2, and R1's copy
#     moved (Up, Enter);
#   - each Backspace then takes back one move, the newest first: the design
#     is as after the second move, then as after the first, then as copied;
#   - each Shift+Backspace redoes one move: the design is as after the first
#     move, the second, the third, and nothing more.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_page_steps_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_page_steps_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_page_steps_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_page_steps_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
set -- $(layout_point body C1)
C1X=$1 C1Y=$2
set -- $(layout_point body R1)
R1X=$1 R1Y=$2
set -- $(layout_point body R2)
R2X=$1 R2Y=$2

# The item at a point picked ("Edit", "Edit", a click), moved by the keys
# and put down with Enter: move_at X Y KEY...
move_at() {
  choose_from_menu 109 Edit e
  click_at "$1" "$2"
  shift 2
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.2
  done
  xdotool key Return
  sleep 0.4
  mouse_away
}
# The saved design is as listed in FILE, but for the empty page 3 made after
# it: as_listed WHAT FILE.
as_listed() {
  saved_as now
  grep -v '^page 3$' "$WORK/now" >"$WORK/now.pages"
  grep -v '^page 3$' "$WORK/$2" >"$WORK/expected.pages"
  if same_sorted expected.pages now.pages; then
    passed "$1"
  else
    failed "$1 (as it should be, then as it is):"
    diff "$WORK/expected.pages" "$WORK/now.pages"
  fi
}

# A step on page 1: the window's count of steps runs there.
move_at "$R2X" "$R2Y" Up
view_key BackSpace
# "Schematic" (158 pixels in): its lines New Page (1), Copy Page (2).
menu_line 158 2
mouse_away
saved_as copied
# The copies are packaged anew, into instances of the definitions the
# schematic holds: one definition of each package, as written.
if [ "$(awk '$1 == "package" { print $2 }' "$WORK/copied" | sort | tr '\n' ' ')" = \
  "$(awk '$1 == "package" { print $2 }' "$WORK/listing.0" | sort | tr '\n' ' ')" ]; then
  passed "Copy Page added no package definition: $(awk '$1 == "package"' "$WORK/copied" | tr '\n' ';')"
else
  failed "Copy Page left the package definitions $(awk '$1 == "package"' "$WORK/copied" | tr '\n' ';')"
fi
move_at "$C1X" "$C1Y" Down Down
saved_as first
move_at "$R2X" "$R2Y" Left Left
saved_as second
menu_line 158 1
mouse_away
view_key Prior
mouse_away
move_at "$R1X" "$R1Y" Up
saved_as third
if same_sorted second third || same_sorted first second || same_sorted copied first; then
  failed "a move on the copied page moved nothing"
else
  passed "three moves on the copied page"
fi

view_key BackSpace
as_listed "the first Backspace took back the third move alone" second
view_key BackSpace
as_listed "the second Backspace took back the second move alone" first
view_key BackSpace
as_listed "the third Backspace took back the first move" copied
view_key shift+BackSpace
as_listed "the first Shift+Backspace redid the first move alone" first
view_key shift+BackSpace
as_listed "the second Shift+Backspace redid the second move alone" second
view_key shift+BackSpace
as_listed "the third Shift+Backspace redid the third move" third
view_key shift+BackSpace
as_listed "a fourth Shift+Backspace added nothing" third
shoot
finish_checks
