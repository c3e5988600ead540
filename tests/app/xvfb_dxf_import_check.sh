#!/bin/sh
# A DXF drawing brought into a PCB symbol as its outline, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Symbol..." opens an empty symbol window; "Insert DXF" (its key,
# Ctrl+Shift+Z) asks for the file in "Select DXF File", answered by typing
# the path; the square and circle of the drawing are drawn in the view.
#   usage: xvfb_dxf_import_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_dxf_import_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_dxf_import_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# A 4 mm square about the origin with a 1.5 mm circle inside it.
DXF="$WORK/outline.dxf"
{
  printf '0\nSECTION\n2\nENTITIES\n'
  printf '0\nLWPOLYLINE\n90\n4\n70\n1\n10\n-2\n20\n-2\n10\n2\n20\n-2\n10\n2\n20\n2\n10\n-2\n20\n2\n'
  printf '0\nCIRCLE\n10\n0\n20\n0\n40\n1.5\n'
  printf '0\nENDSEC\n0\nEOF\n'
} >"$DXF"

start_xvfb
start_program
new_empty_pcb_symbol

focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
xdotool key ctrl+shift+z
wait_for 50 "no \"Select DXF File\" dialog" window_named "^Select DXF File$"
echo "passed: Insert DXF asked for the file"
xdotool type --delay 10 "$DXF"
xdotool key Return
wait_for 50 "the file dialog stayed" no_window_named "^Select DXF File$"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 1
drawn=$(drawn_pixels)
[ "$drawn" -gt 100 ] || fail "no outline drawn in the symbol ($drawn pixels)"
echo "passed: the drawing's square and circle were drawn as the outline ($drawn pixels)"
finish_checks
