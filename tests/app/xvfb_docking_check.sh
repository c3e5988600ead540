#!/bin/sh
# The docking panes on a private X server: the program starts with the
# default arrangement (Workspace at the left, the documents above the
# consoles, Info over the bin's tab group at the right); a user closes
# "Workspace" by its close button, brings "Component Bin" to the front by its
# tab and drags the bar beside the documents 100 pixels to the left; after
# File, Exit and a restart the panes stand as they were left, read back from
# dockingwindows.xml. The last screenshot is kept as xvfb_docking_check.png in
# OUTPUT_DIR.
#   usage: xvfb_docking_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_docking_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
SHOT=xvfb_docking_check.png
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
LAYOUT="$XDG_CONFIG_HOME/pelmora3/dockingwindows.xml"
# The frame's client starts below its 20-pixel menu bar; in it the default
# arrangement of a 768 x 536 dock area (the status bar below): Workspace
# 0..196, the documents 200..508 above 0..382, the right column from 512,
# Info 0..226 over the bin, whose tabs lie along 510..534.
CX=$X
CY=$((Y + 20))
sleep 0.5
shoot
DOCUMENTS=$(pixel_colour $((CX + 350)) $((CY + 200)))
WORKSPACE=$(pixel_colour $((CX + 100)) $((CY + 200)))
[ -n "$DOCUMENTS" ] && [ "$WORKSPACE" != "$DOCUMENTS" ] && passed "Workspace stands at the left of the documents" ||
  failed "no Workspace pane at the left ($WORKSPACE, documents $DOCUMENTS)"
[ "$(pixel_colour $((CX + 600)) $((CY + 100)))" != "$DOCUMENTS" ] && passed "Info stands at the right" ||
  failed "no Info pane at the right"
# Each pane's caption carries its text and its two buttons.
[ "$(count_other $((CX + 4)) $((CY + 4)) 150 14 "$(pixel_colour $((CX + 150)) $((CY + 8)))")" -gt 20 ] &&
  passed "the Workspace caption shows its text" || failed "the Workspace caption shows no text"
GLYPH=$(pixel_colour $((CX + 757)) $((CY + 11)))
[ "$GLYPH" != "$(pixel_colour $((CX + 700)) $((CY + 11)))" ] &&
  [ "$(count_colour $((CX + 720)) $((CY + 6)) 44 12 "$GLYPH")" -gt 10 ] &&
  passed "the Info caption shows its pin and close buttons" || failed "the Info caption has no buttons"

# The Workspace's close button, 11 pixels in from its right edge (196).
xdotool mousemove $((CX + 185)) $((CY + 11)) click 1
sleep 0.5
# The bin's first tab, "Component Bin", along the bottom of the right column.
xdotool mousemove $((CX + 556)) $((CY + 522)) click 1
sleep 0.5
# The bar beside the documents, now at 508..512, 100 pixels to the left.
xdotool mousemove $((CX + 510)) $((CY + 300)) mousedown 1
sleep 0.2
xdotool mousemove $((CX + 460)) $((CY + 300))
sleep 0.2
xdotool mousemove $((CX + 410)) $((CY + 300))
sleep 0.2
xdotool mouseup 1
sleep 0.5
shoot
[ "$(pixel_colour $((CX + 100)) $((CY + 200)))" = "$DOCUMENTS" ] && passed "closing Workspace gave its room to the documents" ||
  failed "Workspace stayed after its close button"
# The bin's caption now begins left of where the documents ended.
[ "$(pixel_colour $((CX + 420)) $((CY + 231)))" != "$DOCUMENTS" ] && passed "the bar moved left and the bin widened" ||
  failed "the bar did not move"

open_file_menu
xdotool key x
wait_for_exit
[ -s "$LAYOUT" ] || fail "no dockingwindows.xml written"
grep -q 'id="2"' "$LAYOUT" && failed "the closed Workspace is in the layout" || passed "the layout leaves Workspace out"
grep -q 'type="2" state="1" flags="8" size="360"' "$LAYOUT" && passed "the layout keeps the moved bar" ||
  failed "the layout lost the moved bar: $(head -n 4 "$LAYOUT")"
grep -q 'at="0"' "$LAYOUT" && passed "the layout keeps the bin's front tab" || failed "the layout lost the front tab"

start_program
sleep 0.5
shoot
[ "$(pixel_colour $((CX + 100)) $((CY + 200)))" = "$DOCUMENTS" ] && passed "after the restart the documents reach the left edge" ||
  failed "after the restart Workspace is back"
[ "$(pixel_colour $((CX + 420)) $((CY + 231)))" != "$DOCUMENTS" ] && passed "after the restart the bin is as wide as it was left" ||
  failed "after the restart the bar is back in its old place"
open_file_menu
xdotool key x
wait_for_exit
finish_checks
