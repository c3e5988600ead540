#!/bin/sh
# An arc drawn by the same hand in the PCB symbol editor and in the
# schematic symbol editor, on a private X server with xdotool: "Insert",
# "Arc", a click for the centre, one east of it for the radius, then the
# mouse round by the south to the west and a click. Each editor draws a half
# circle below the centre (its pixels), and the library saved after lists
# the arc (pl3_projectgen pads and pins) with a sweep of half a turn.
# Then, two steps out, lines bent by the 45-degree angle assist (the PCB
# symbol's default; "a" turns the schematic symbol's 90 degrees to it),
# each clicked 112 pixels right and 67 down of its start: the middle of the
# ghost's diagonal is the same pixels before and after the click that
# stores the straight leg (the corner shown is the one stored), and the
# saved item lists each straight leg.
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
# The lines of a listing that run straight to the right: the legs a bent
# line, drawn right and down with its straight leg first, stores.
right_legs() { awk '$1 == "line" { n = NF; if ($n == $(n - 2) && $(n - 1) > $(n - 3)) c++ } END { print c + 0 }' "$1"; }
# Two steps out about the view's middle, the line tool, and three bent lines
# (the first with KEY pressed after its first click), each ghost checked:
# bent_lines WHAT [KEY].
bent_lines() {
  what=$1
  cx=$((VX + VW / 2)) cy=$((VY + VH / 2))
  xdotool mousemove "$cx" "$cy"
  sleep 0.3
  for n in 1 2; do
    xdotool key u
    sleep 0.5
  done
  choose_from_insert l
  key=${2:-}
  for start in "-110 -130" "-100 -20" "-120 60"; do
    set -- $start
    bent_line_kept $((cx + $1)) $((cy + $2)) "$key"
    key=
    if [ "$BENT_CHANGED" -eq 0 ]; then
      passed "$what: the ghost's corner at $start is the one stored"
    else
      failed "$what: the ghost's diagonal at $start moved when the click stored its first leg ($BENT_CHANGED pixels)"
      cp "$WORK/bent_before.png" "$WORK/bent_after.png" "$OUT/" 2>/dev/null
    fi
  done
}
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
bent_lines "schematic symbol" a
LIBRARY="$WORK/Arcs.p3l"
save_item_into "$LIBRARY" BOW "Save Schematic Symbol As"
"$PROJECTGEN" pins "$LIBRARY" BOW >"$WORK/pins" || fail "the saved schematic symbol could not be read"
grep '^arc' "$WORK/pins"
[ "$(sweeps "$WORK/pins")" = "180 " ] && passed "the schematic symbol's saved arc sweeps half a turn" ||
  failed "the schematic symbol's saved arcs sweep '$(sweeps "$WORK/pins")', not one of 180 degrees"
[ "$(right_legs "$WORK/pins")" -eq 3 ] && passed "the schematic symbol lists the three straight legs stored" ||
  failed "the schematic symbol lists $(right_legs "$WORK/pins") straight legs, not 3: $(grep '^line' "$WORK/pins" | tr '\n' ';')"
# ---- The PCB symbol editor -------------------------------------------------------------------
new_item y "Create New PCB Symbol" document
find_view
draw_arc_east_south_west "$RADIUS"
check_arc "PCB symbol"
bent_lines "PCB symbol"
save_item_into "$LIBRARY" ROUND "Save Symbol As"
"$PROJECTGEN" pads "$LIBRARY" ROUND >"$WORK/pads" || fail "the saved PCB symbol could not be read"
grep '^arc' "$WORK/pads"
[ "$(sweeps "$WORK/pads")" = "180 " ] && passed "the PCB symbol's saved arc sweeps half a turn" ||
  failed "the PCB symbol's saved arcs sweep '$(sweeps "$WORK/pads")', not one of 180 degrees"
[ "$(right_legs "$WORK/pads")" -eq 3 ] && passed "the PCB symbol lists the three straight legs stored" ||
  failed "the PCB symbol lists $(right_legs "$WORK/pads") straight legs, not 3: $(grep '^line' "$WORK/pads" | tr '\n' ';')"

finish_checks
