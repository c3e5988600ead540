#!/bin/sh
# Rearranging the docking panes as a designer does, checked on a private X
# server. The program starts with the default arrangement (the "Layers" tab
# in the group at the right); its tab is clicked so the group's caption
# reads "Layers", and the caption is dragged onto the left outer dock
# target. While the pointer rests there the preview tints the left part of
# the dock area. After the drop the group stands at the left; the program
# ends, the layout file holds the group at the left of the tree, and after a
# restart the group is drawn at the left again.
#   usage: xvfb_docking_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_docking_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_docking_check.png
PROJECTGEN=
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
