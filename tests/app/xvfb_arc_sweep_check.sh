#!/bin/sh
# An arc drawn by the same hand in the PCB symbol editor and in the
# schematic symbol editor, on a private X server with xdotool: "Insert",
# "Arc", a click for the centre, one east of it for the radius, then the
# mouse round by the south to the west and a click. Each editor draws a half
# circle below the centre (its pixels), and the library saved after lists
# the arc (pl3_projectgen pads and pins) with a sweep of half a turn.
#   usage: xvfb_arc_sweep_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_arc_sweep_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_arc_sweep_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_arc_sweep_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

RADIUS=90
# The pixels drawn above and below the centre row, the cross hairs away:
# what is not the view's background (black).
halves() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.5
  shoot
  cx=$((VX + VW / 2)) cy=$((VY + VH / 2))
  above=$(count_other $((cx - RADIUS - 20)) $((cy - RADIUS - 20)) $((2 * RADIUS + 40)) $((RADIUS + 15)) 000000)
  below=$(count_other $((cx - RADIUS - 20)) $((cy + 5)) $((2 * RADIUS + 40)) $((RADIUS + 15)) 000000)
}
# The sweeps of the arcs of a listing, one line.
sweeps() { awk '$1 == "arc" { print $NF }' "$1" | tr '\n' ' '; }
check_arc() {
  halves
  cp "$WORK/shot.png" "$WORK/$1.png"
  if [ "$below" -gt 100 ] && [ "$above" -lt $((below / 4)) ]; then
    passed "$1: a half circle below the centre ($below pixels below, $above above)"
  else
    failed "$1: the arc is not a half circle below the centre ($below pixels below, $above above)"
  fi
}

start_xvfb
start_program

# ---- The schematic symbol editor -------------------------------------------------------------
new_item m "Create New Schematic Symbol"
draw_arc_east_south_west "$RADIUS"
check_arc "schematic symbol"
LIBRARY="$WORK/Arcs.p3l"
save_item_into "$LIBRARY" BOW "Save Schematic Symbol As"
"$PROJECTGEN" pins "$LIBRARY" BOW >"$WORK/pins" || fail "the saved schematic symbol could not be read"
grep '^arc' "$WORK/pins"
[ "$(sweeps "$WORK/pins")" = "180 " ] && passed "the schematic symbol's saved arc sweeps half a turn" ||
  failed "the schematic symbol's saved arcs sweep '$(sweeps "$WORK/pins")', not one of 180 degrees"
# ---- The PCB symbol editor -------------------------------------------------------------------
new_item y "Create New PCB Symbol" document
find_view
draw_arc_east_south_west "$RADIUS"
check_arc "PCB symbol"
save_item_into "$LIBRARY" ROUND "Save Symbol As"
"$PROJECTGEN" pads "$LIBRARY" ROUND >"$WORK/pads" || fail "the saved PCB symbol could not be read"
grep '^arc' "$WORK/pads"
[ "$(sweeps "$WORK/pads")" = "180 " ] && passed "the PCB symbol's saved arc sweeps half a turn" ||
  failed "the PCB symbol's saved arcs sweep '$(sweeps "$WORK/pads")', not one of 180 degrees"

finish_checks
