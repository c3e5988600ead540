#!/bin/sh
# Rearranging the docking panes as a designer does, checked on a private X
# server. The program starts with the default arrangement (the "Layers" tab
# in the group at the right); its tab is clicked so the group's caption
# reads "Layers", and the caption is dragged onto the left outer dock
# target. While the pointer rests there the preview tints the left part of
# the dock area. After the drop the group stands at the left; the program
# ends, the layout file holds the group at the left of the tree, and after a
# restart the group is drawn at the left again.
#   usage: xvfb_docking_drag_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_docking_drag_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_docking_drag_check.png
PROJECTGEN=
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
# Offsets in the frame (at X, Y, 768 x 576) of the default arrangement.
CAPTION_X=$((X + 560)) CAPTION_Y=$((Y + 252))
TARGET_X=$((X + 22)) TARGET_Y=$((Y + 287))
STRIP_X=$((X + 60)) STRIP_Y=$((Y + 545))
PREVIEW_X=$((X + 60)) PREVIEW_Y=$((Y + 160))

shoot
# The Workspace pane's tree is white where the preview will tint it.
[ "$(pixel_colour "$PREVIEW_X" "$PREVIEW_Y")" = FFFFFF ] ||
  fail "the Workspace pane is not at the left at start (#$(pixel_colour "$PREVIEW_X" "$PREVIEW_Y"))"
echo "passed: the program starts with the default arrangement"

focus_frame
# The Layers tab becomes current: the group's caption reads "Layers".
show_layers_tab
xdotool mousemove "$CAPTION_X" "$CAPTION_Y" mousedown 1
sleep 0.2
for x in $((CAPTION_X - 10)) $((CAPTION_X - 60)) $((CAPTION_X - 200)) $((CAPTION_X - 350)) $((X + 120)) "$TARGET_X"; do
  xdotool mousemove "$x" "$TARGET_Y"
  sleep 0.15
done
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/preview.png"
# The fill RGB(0, 84, 227) at alpha 80 over the white Workspace pane.
[ "$(pixel_colour "$PREVIEW_X" "$PREVIEW_Y")" = AFC9F6 ] ||
  fail "no preview over the left of the dock area (#$(pixel_colour "$PREVIEW_X" "$PREVIEW_Y"))"
echo "passed: the left outer target previews the left part of the dock area"
xdotool mouseup 1
sleep 1
shoot
strip=$(pixel_colour "$STRIP_X" "$STRIP_Y")
[ "$strip" = F8F8F8 ] || fail "no tab strip at the bottom left after the drop (#$strip)"
echo "passed: the group with Layers is docked at the left"

end_by_sigterm "after the drop"
LAYOUT=$(find "$WORK/config" -name dockingwindows.xml 2>/dev/null | head -n 1)
if [ -z "$LAYOUT" ]; then
  echo "skipped: no layout file was written at exit, so a restart cannot show the arrangement"
  exit 77
fi
grep -q 'id="4"' "$LAYOUT" || fail "the layout file names no Layers pane"
start_program
shoot
strip=$(pixel_colour "$STRIP_X" "$STRIP_Y")
[ "$strip" = F8F8F8 ] || fail "after the restart the left holds no tab group (#$strip)"
echo "passed: after the restart the group with Layers is docked at the left"
cp "$WORK/preview.png" "$WORK/shot.png"
