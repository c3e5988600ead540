#!/bin/sh
# Where "Insert DXF" puts a drawing, and that it is one undo step, on a
# private X server: checked by the saved design's outlines
# (pl3_projectgen outlines) and by the pixels of screenshots.
#   The README's first board (pl3_projectgen firstdesign), whose coordinate
#   origin is the world's corner: a track drawn on it, then a closed outline
#   of three LINEs and an ARC imported. The outline's first line lies along
#   the world's edge and lands there; the other pieces would run past it and
#   are named in an "Insert DXF" box, nothing stored wrapped. Backspace
#   takes the import away and leaves the track. "Set Origin" (O) at a point
#   of the view, and each of four drawings (LINEs only, LINEs and an ARC, a
#   POLYLINE, a closed LWPOLYLINE with bulges) lands there: saved and listed,
#   every piece where the origin maps it (DXF's y turned), drawn in the view;
#   Backspace takes it all away (saved, listed: nothing; the view as before)
#   and Shift+Backspace brings it back.
#   A new PCB symbol ("File", "New", "New PCB Symbol..."), whose origin
#   stands where its view starts: two LINEs land from it whole, no box;
#   then the same four drawings from an origin set in its view, each saved in a
#   library and listed, undone and redone.
#   usage: xvfb_dxf_landing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program (with its build's pl3_projectgen) is used when it has
# been built and is newer.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_dxf_landing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_dxf_landing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_dxf_landing_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000
# DXF files of groups given one a line ("0 SECTION 2 ENTITIES ..." words).
dxf() {
  name=$1
  shift
  { printf '0\nSECTION\n2\nENTITIES\n'; for word in "$@"; do printf '%s\n' "$word"; done; printf '0\nENDSEC\n0\nEOF\n'; } \
    >"$WORK/$name.dxf"
}
# A 20 x 10 mm frame: the issue's two LINEs, the same closed with an ARC over
# the top and a LINE down, the frame as one POLYLINE, and as a closed
# LWPOLYLINE whose right side bulges into a half circle.
dxf lines 0 LINE 10 0 20 0 11 20 21 0 0 LINE 10 20 20 0 11 20 21 10
dxf outline 0 LINE 10 0 20 0 11 20 21 0 0 LINE 10 20 20 0 11 20 21 10 \
  0 ARC 10 10 20 10 40 10 50 0 51 180 0 LINE 10 0 20 10 11 0 21 0
dxf polyline 0 POLYLINE 66 1 0 VERTEX 10 0 20 0 0 VERTEX 10 20 20 0 0 VERTEX 10 20 20 10 \
  0 VERTEX 10 0 20 10 0 VERTEX 10 0 20 0 0 SEQEND
dxf bulges 0 LWPOLYLINE 90 4 70 1 10 0 20 0 10 20 20 0 42 1 10 20 20 10 10 0 20 10

# What each drawing must leave from an origin at OX OY, as "line x1 y1 x2 y2
# width" (ends in the order listed) and "arc cx cy radius width" (the
# centre to the nearest 10 units: a bulge's is found through a tangent),
# sorted: expected DRAWING OX OY.
expected() {
  awk -v d="$1" -v ox="$2" -v oy="$3" -v mm="$MM" 'function l(a, b, c, e, w) {
      print "line", ox + a * mm, oy - b * mm, ox + c * mm, oy - e * mm, w }
    function arc(cx, cy, r, w) { print "arc", int((ox + cx * mm + 5) / 10), int((oy - cy * mm + 5) / 10), r * mm, w }
    BEGIN {
      if (d == "edge") l(0, 0, 20, 0, 1)
      if (d == "lines" || d == "outline") { l(0, 0, 20, 0, 1); l(20, 0, 20, 10, 1) }
      if (d == "outline") { arc(10, 10, 10, 1); l(0, 10, 0, 0, 1) }
      if (d == "polyline") { l(0, 0, 20, 0, 1); l(20, 0, 20, 10, 1); l(20, 10, 0, 10, 1); l(0, 10, 0, 0, 1) }
      if (d == "bulges") { l(0, 0, 20, 0, 288000); arc(20, 5, 5, 288000); l(20, 10, 0, 10, 288000); l(0, 10, 0, 0, 288000) }
    }' | sort
}
# The outlines of the saved design in the same form (ORIGIN_X ORIGIN_Y set
# from the saved view's origin): listed FILE ITEM [symbol].
listed() {
  "$PROJECTGEN" outlines "$@" >"$WORK/outlines" || fail "the saved design $1 could not be read"
  set -- $(grep '^origin ' "$WORK/outlines") 0 0 0
  ORIGIN_X=$2 ORIGIN_Y=$3
  awk '$2 == "line" { print "line", $3, $4, $5, $6, $7 }
       $2 == "arc" { print "arc", int(($3 + 5) / 10), int(($4 + 5) / 10), $5, $10 }' "$WORK/outlines" | sort
}

# Insert DXF (Ctrl+Shift+Z over the view) of a drawing: insert_dxf DRAWING.
insert_dxf() {
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  xdotool key ctrl+shift+z
  wait_for 50 "no \"Select DXF File\" dialog for $1" window_focused "^Select DXF File$"
  xdotool type --delay 5 "$WORK/$1.dxf"
  xdotool key Return
  wait_for 50 "the file dialog stayed for $1" no_window_named "^Select DXF File$"
}
# The "Insert DXF" box shown, painted and answered (D_* its place and size).
insert_box_answered() {
  box=$(xdotool search --name "^Insert DXF$" 2>/dev/null | head -n 1)
  within 100 box_face_painted "$box" 200 || failed "the \"Insert DXF\" box was not seen painted"
  answer_box "$box" Return || fail "the \"Insert DXF\" box stayed after Enter"
}
no_insert_box() { ! window_named "^Insert DXF$"; }
# The view's part about the drawing (x y w h), for the undo's pixels.
drawing_changed() {
  shoot
  [ "$(changed_between "$WORK/clean.png" "$WORK/shot.png" $AREA)" -gt 100 ]
}
drawing_gone() {
  shoot
  [ "$(changed_between "$WORK/clean.png" "$WORK/shot.png" $AREA)" -le 10 ]
}

# Saves the open design (SAVE names how) and checks its outlines against a
# drawing from the origin saved: saved_holds WHAT DRAWING|none.
saved_holds() {
  $SAVE
  listed $LISTED >"$WORK/got"
  if [ "$2" = none ]; then : >"$WORK/want"; else expected "$2" "$ORIGIN_X" "$ORIGIN_Y" >"$WORK/want"; fi
  if cmp -s "$WORK/want" "$WORK/got"; then
    passed "$1: the saved outlines are $(tr '\n' ';' <"$WORK/got")"
  else
    failed "$1: the saved outlines are $(tr '\n' ';' <"$WORK/got") where $(tr '\n' ';' <"$WORK/want") was expected"
  fi
}

# Each drawing imported from the origin set (no box), drawn, saved and
# listed; Backspace takes it away, Shift+Backspace brings it back; the last
# Backspace leaves the design clean for the next: four_drawings WHERE.
four_drawings() {
  for drawing in lines outline polyline bulges; do
    mouse_off_view
    cp "$WORK/shot.png" "$WORK/clean.png"
    insert_dxf "$drawing"
    if within 30 window_named "^Insert DXF$"; then
      failed "$1: the $drawing drawing brought a box from an origin in the view"
      insert_box_answered
    fi
    xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
    within 100 drawing_changed || failed "$1: the $drawing drawing is not drawn about the origin"
    saved_holds "$1, $drawing imported" "$drawing"
    focus_frame
    mouse_off_view
    xdotool key BackSpace
    within 100 drawing_gone || failed "$1: Backspace left the $drawing drawing in the view"
    saved_holds "$1, $drawing undone" none
    focus_frame
    mouse_off_view
    xdotool key shift+BackSpace
    within 100 drawing_changed || failed "$1: Shift+Backspace did not draw the $drawing drawing again"
    saved_holds "$1, $drawing redone" "$drawing"
    focus_frame
    mouse_off_view
    xdotool key BackSpace
    within 100 drawing_gone || failed "$1: the last Backspace left the $drawing drawing"
  done
}
# "Set Origin" (O) with the mouse at x y of the view; the drawing's part of
# the view, 25 by 10 mm up and right of it at ZOOM units a pixel, is AREA:
# set_origin_at X Y ZOOM.
set_origin_at() {
  mouse_seen_at "$1" "$2"
  xdotool key o
  sleep 0.4  # the origin moves with nothing to wait for but its marker; the next step is paced
  w=$((25 * MM / $3 + 40)) h=$((10 * MM / $3 + 40))
  AREA="$(($1 - 20)) $(($2 - h + 20)) $w $h"
}

start_xvfb

# ---- A new PCB symbol ------------------------------------------------------------------------
start_program
new_empty_pcb_symbol
# A new symbol's origin stands where its view starts, well inside the
# world: both lines land from it, and no box is shown.
insert_dxf lines
if within 30 window_named "^Insert DXF$"; then
  failed "the lines brought an \"Insert DXF\" box from a new symbol's origin"
  insert_box_answered
else
  passed "no \"Insert DXF\" box: both lines land from the new symbol's origin"
fi
mouse_off_view
# File, Save As: a new library and the symbol's name; then File, Save.
PROJECT="$WORK/Outlines.p3l"
open_save_dialog
xdotool type --delay 10 "$PROJECT"
xdotool key Return
wait_for 50 "no name asked for the symbol" window_focused "^Save Symbol As$"
xdotool key ctrl+a
xdotool type --delay 10 FRAME
xdotool key Return
wait_for 50 "the name dialog stayed" no_window_named "^Save Symbol As$"
wait_for 50 "no library written" test -s "$PROJECT"
SAVE=save_open_board_again
LISTED="$PROJECT FRAME symbol"
saved_holds "the symbol from the origin it was made with" lines
# Backspace takes that import away: the symbol is empty again.
focus_frame
mouse_off_view
xdotool key BackSpace
sleep 0.5  # a person's pace: the save that follows is waited for
saved_holds "the symbol, the import undone" none
# Zoom level 7 (128,000 units a pixel) with the mouse over the view, and the
# origin in the view's lower left.
mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
xdotool key 7
sleep 0.5  # the view zooms with nothing else to wait for; the next step is paced
set_origin_at $((VX + 40)) $((VY + VH - 60)) 128000
four_drawings "the symbol"
end_by_sigterm "after the symbol's drawings"

# ---- The README's first board ------------------------------------------------------------
PROJECT="$WORK/First.p3p"
"$PROJECTGEN" firstdesign "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:?the test project holds no view}
start_program
open_through_explorer "$PROJECT"
SAVE=save_open_board_again
LISTED="$PROJECT Main"
echo "the first board's view ${VW}x${VH} at $VX,$VY, $ZOOM units a pixel"
list_tracks "$PROJECT" Main
TRACKS=$(track_count)
# A track across the view's upper part, then the outline from the origin
# at the world's corner: its first line lands along the edge, the rest is
# named in a box.
draw_track $((VX + 40)) $((VY + 25)) $((VX + VW - 40)) $((VY + 25))
insert_dxf outline
if within 100 window_named "^Insert DXF$"; then
  insert_box_answered
  passed "the outline from the world's corner brought an \"Insert DXF\" box (${D_WIDTH}x${D_HEIGHT})"
else
  failed "no \"Insert DXF\" box named the pieces past the world's edge"
fi
saved_holds "the first board from its origin at the world's corner" edge
# Backspace takes the import away, not the track before it.
focus_frame
mouse_off_view
xdotool key BackSpace
sleep 0.5  # what goes is far off the view: nothing there to wait for
saved_holds "the first board, the import undone" none
list_tracks "$PROJECT" Main
if [ "$(track_count)" -eq $((TRACKS + 1)) ]; then
  passed "Backspace left the track drawn before the import ($(track_count) tracks saved)"
else
  failed "after Backspace the board holds $(track_count) tracks, not the $((TRACKS + 1)) with the one drawn"
fi
set_origin_at $((VX + 40)) $((VY + VH - 60)) "$ZOOM"
four_drawings "the first board"
finish_checks


