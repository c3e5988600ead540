#!/bin/sh
# A DXF drawing brought into a PCB symbol as its outline, checked on a
# private X server by the pixels of screenshots: "File", "New", "New PCB
# Symbol..." opens an empty symbol window; "Insert DXF" (its key,
# Ctrl+Shift+Z: no menu holds it) asks for the file in "Select DXF File",
# answered by typing the path; after "Fit To Window" the square and circles
# of the drawing are drawn in the view, the small circle in the upper left
# quarter, where DXF's upward y puts it. A copy cut short inside its
# ENTITIES section is imported next: an "Insert DXF" box says so. Whole files
# that hold nothing to import (only "EOF", only a header, an empty ENTITIES
# section, another program's drawing of nothing) each get such a box too.
# Then a FIFO, a device and a folder are chosen: each is refused in such a
# box.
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

# An 80 mm square with a 30 mm circle inside it, about the point 127 mm
# right of the coordinate origin and 127 mm below it (DXF's y grows upwards),
# and a 5 mm circle near the square's upper left corner: drawn the wrong way
# up, it would stand in the lower left quarter.
DXF="$WORK/outline.dxf"
{
  printf '0\nSECTION\n2\nENTITIES\n'
  printf '0\nLWPOLYLINE\n90\n4\n70\n1\n10\n87\n20\n-167\n10\n167\n20\n-167\n10\n167\n20\n-87\n10\n87\n20\n-87\n'
  printf '0\nCIRCLE\n10\n127\n20\n-127\n40\n30\n'
  printf '0\nCIRCLE\n10\n95\n20\n-95\n40\n5\n'
  printf '0\nENDSEC\n0\nEOF\n'
} >"$DXF"

start_xvfb
start_program
new_empty_pcb_symbol

focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
xdotool key ctrl+shift+z
wait_for 50 "no \"Select DXF File\" dialog" window_focused "^Select DXF File$"
echo "passed: Insert DXF asked for the file"
xdotool type --delay 10 "$DXF"
xdotool key Return
wait_for 50 "the file dialog stayed" no_window_named "^Select DXF File$"
# The drawing lands beside the coordinate origin, wherever the view stands:
# View (the menu bar's item 315 pixels in), Fit To Window brings it in,
# centred in the view.
choose_from_menu 315 View f
sleep 1
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 1
shoot
set -- $(view_colour) 0
colour=$1 drawn=${2:-0}
[ "$drawn" -gt 100 ] || fail "no outline drawn in the symbol ($drawn pixels)"
echo "passed: the drawing's square and circles were drawn as the outline ($drawn pixels of $colour)"
upper=$(count_colour "$VX" "$VY" $((VW / 2)) $((VH / 2)) "$colour")
lower=$(count_colour "$VX" $((VY + VH / 2)) $((VW / 2)) $((VH - VH / 2)) "$colour")
[ "$upper" -gt $((lower + 20)) ] ||
  fail "the small circle is not in the upper left quarter ($upper pixels there, $lower in the lower left)"
echo "passed: DXF's y axis points up on the symbol ($upper pixels in the upper left quarter, $lower below)"

# The same drawing cut short inside its ENTITIES section: the import keeps
# the square it could read and says so in an "Insert DXF" box, which closes
# on Enter.
CUT="$WORK/cut.dxf"
head -c "$(grep -b -m 1 'CIRCLE' "$DXF" | cut -d: -f1)" "$DXF" >"$CUT"
printf 'CIRCLE\n10\n127\n' >>"$CUT"
focus_frame
xdotool key ctrl+shift+z
wait_for 50 "no \"Select DXF File\" dialog for the cut file" window_focused "^Select DXF File$"
xdotool type --delay 10 "$CUT"
xdotool key Return
find_dialog "^Insert DXF$"
shoot
check_dialog_drawn 200
xdotool key Return
wait_for 50 "the Insert DXF box stayed after Enter" no_window_named "^Insert DXF$"
passed "a DXF file cut short is reported in the \"Insert DXF\" box"

# A whole file that holds nothing to import says so in an "Insert DXF" box
# too, which closes on Enter: one of only its EOF group, one of only a
# header, one whose ENTITIES section is empty, and the drawing of nothing
# another program wrote (the shared test data's R14 file, when it is there).
nothing_box() {
  focus_frame
  xdotool key ctrl+shift+z
  wait_for 50 "no \"Select DXF File\" dialog for $2" window_focused "^Select DXF File$"
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 50 "the file dialog stayed for $2" no_window_named "^Select DXF File$"
  poll_for 50 window_named "^Insert DXF$" || { failed "no \"Insert DXF\" box says that $2 holds nothing"; return; }
  find_dialog "^Insert DXF$"
  shoot
  check_dialog_drawn 200
  xdotool key Return
  wait_for 50 "the Insert DXF box for $2 stayed after Enter" no_window_named "^Insert DXF$"
  passed "$2 is named in an \"Insert DXF\" box ${D_WIDTH}x${D_HEIGHT}: it holds nothing to import"
}
printf '0\nEOF\n' >"$WORK/eof.dxf"
nothing_box "$WORK/eof.dxf" "a file of only its EOF group"
printf '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1014\n0\nENDSEC\n0\nEOF\n' >"$WORK/header.dxf"
nothing_box "$WORK/header.dxf" "a file of only a header"
printf '0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n' >"$WORK/entities.dxf"
nothing_box "$WORK/entities.dxf" "a file whose ENTITIES section is empty"
SHARED=${PL3_SHARED_DIR:-$(dirname "$0")/../../../shared}
[ -f "$SHARED/testdata/dxf/ezdxf__small_r14.dxf" ] &&
  nothing_box "$SHARED/testdata/dxf/ezdxf__small_r14.dxf" "another program's drawing of nothing"

# What is no drawing is refused at once in an "Insert DXF" box, nothing read
# or waited on: a FIFO (reading it would wait for a writer for ever), a
# device (/dev/zero never ends) and a folder, each chosen in "Select DXF
# File". The box names the file: the folder's long name makes its box taller
# than the FIFO's by the lines it wraps into.
refusal_box() {
  focus_frame
  xdotool key ctrl+shift+z
  wait_for 50 "no \"Select DXF File\" dialog for $2" window_focused "^Select DXF File$"
  xdotool type --delay 5 "$1"
  xdotool key Return
  find_dialog "^Insert DXF$"
  shoot
  check_dialog_drawn 200
  BOX_HEIGHT=$D_HEIGHT
  xdotool key Return
  wait_for 50 "the Insert DXF box for $2 stayed after Enter" no_window_named "^Insert DXF$"
  program_ended && fail "the program ended after choosing $2"
  passed "$2 is refused in an \"Insert DXF\" box ${D_WIDTH}x${D_HEIGHT}"
}
mkfifo "$WORK/pipe.dxf" || fail "no FIFO could be made"
refusal_box "$WORK/pipe.dxf" "a FIFO"
FIFO_HEIGHT=$BOX_HEIGHT
ln -s /dev/zero "$WORK/zero.dxf"
refusal_box "$WORK/zero.dxf" "a device"
LONG="$WORK/a folder whose name runs on and on and on, so that the box naming it must wrap the text over two or"
LONG="$LONG three more lines than the box of the FIFO, whose path is short, takes"
mkdir "$LONG.DXF" || fail "no folder could be made"
refusal_box "$LONG" "a folder"
[ "$BOX_HEIGHT" -gt $((FIFO_HEIGHT + 10)) ] ||
  fail "the folder's box ($BOX_HEIGHT high) is no taller than the FIFO's ($FIFO_HEIGHT): the path is not in it"
passed "the box names the file: the long folder name wraps it to $BOX_HEIGHT pixels, the FIFO's is $FIFO_HEIGHT"
# The symbol window is still there and takes the next import.
focus_frame
xdotool key ctrl+shift+z
wait_for 50 "no \"Select DXF File\" dialog after the refusals" window_named "^Select DXF File$"
xdotool key Escape
wait_for 50 "the file dialog stayed after Escape" no_window_named "^Select DXF File$"
passed "Insert DXF still asks for a file after the refusals"
finish_checks
