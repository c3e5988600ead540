#!/bin/sh
# Planes on boards of two copper layers, drawn and edited on the real window,
# checked by the pixels of screenshots and by the saved boards read back with
# pl3_projectgen (planes and points):
#   - a new board ("File", "New", "New PCB...", two layers), "Planes",
#     "Plane" and four corners clicked: "Set Layer" (L) shows "Select Layer",
#     whose "Next" column names the bottom layer beside the top layer, as the
#     bottom layer's own row names it (the inner layers are not the board's);
#     Cancel, then Space puts the plane in hand on the bottom copper: closed,
#     it is drawn in the bottom layer's blue, and saved on layer 32;
#   - a board laid out as the README's first one, its plane under the parts
#     (pl3_projectgen groupmove), zoomed out once ("u"), a tool started and
#     ended first, so that a click would start it again: "Edit", "Edit" and a
#     click on a track's end over the plane (the track chosen from the menu of
#     what stands there) take the end in hand alone, and a click puts it
#     down: saved, the end moved, the plane and the parts as they were;
#   - a rectangle dragged over the plane where nothing else stands takes the
#     plane alone; "." turns it and a click puts it down: saved, the plane's
#     box is the extent of its turned corners; the plane is drawn where it
#     now lies, and "Edit", "Edit" and a click on its copper where it was not
#     before pick it there;
#   - Space over the plane's copper takes its nearest corner in hand (the
#     grab of a polygon), and Escape keeps the corner where the mouse took it:
#     saved, that corner moved and the box follows it;
#   - a rectangle round a track and the plane under it, Ctrl+C, Ctrl+V and a
#     click: saved, a copy of each, the pasted plane's box the extent of its
#     corners.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_plane_edits_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them. The release program
# (with the projectgen of its build) is used when it is newer, or when the
# first program was not built.
#   usage: xvfb_plane_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_plane_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_plane_edits_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

# The mouse leaves the view, over the status bar. Where a poll or a save
# follows, nothing waits on the view; mouse_off_view waits for it to rest.
mouse_away() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
# "Planes" (the eighth item of a maximised board's menu bar), then a key of it.
planes_menu() { choose_from_menu 324 Planes "$1"; }
# "Edit", "Edit": the next click picks what stands under the mouse.
edit_pick() { choose_from_menu 110 Edit e; }

# ---- A new board: the next layer of the top layer, and Space --------------------------------
start_xvfb
start_program
new_board
echo "view ${VW}x${VH} at $VX,$VY"
CX=$((VX + VW / 2)) CY=$((VY + VH / 2))
mouse_off_view
shoot
BLUE_BEFORE=$(count_colour "$VX" "$VY" "$VW" "$VH" 0000FF)
planes_menu p
click_at $((CX - 90)) $((CY - 70))
click_at $((CX + 90)) $((CY - 70))
click_at $((CX + 90)) $((CY + 70))
click_at $((CX - 90)) $((CY + 70))
# "Set Layer" on the plane being drawn: "Select Layer", its list holding
# the focus. Down twice moves the selection off the two copper rows, so
# that both are drawn alike.
xdotool key l
if within 100 window_named "^Select Layer$"; then
  DIALOG=$(xdotool search --name "^Select Layer$" | head -n 1)
  focus_window "$DIALOG"
  window_box "^Select Layer$"
  # The list is judged once the selection's blue stands in it clear of the
  # two copper rows.
  copper_rows_plain() {
    shoot
    top_copper_row && [ "$(count_colour "$WX" "$WY" "$WW" "$WH" 0078D7)" -gt 200 ] &&
      [ "$(count_colour "$WX" $((SY - 6)) "$WW" 30 0078D7)" -eq 0 ]
  }
  xdotool key Down Down
  within 50 copper_rows_plain || failed "Down Down did not move the selection off the copper rows"
  TOP_NEXT=$(layer_cell "$NEXTX" "$ROW" topnext)
  BOTTOM_NAME=$(layer_cell "$NAMEX" $((ROW + 16)) bottomname)
  DIFFER=$(compare -metric AE "$WORK/topnext.png" "$WORK/bottomname.png" null: 2>&1)
  echo "the top layer's Next cell: ink $TOP_NEXT; the bottom layer's name: ink $BOTTOM_NAME (differing $DIFFER)"
  if [ -n "$TOP_NEXT" ] && [ "$TOP_NEXT" = "$BOTTOM_NAME" ] && [ "$DIFFER" = 0 ]; then
    passed "\"Select Layer\" names the bottom layer as the top layer's next"
  else
    failed "\"Select Layer\" does not name the bottom layer as the top layer's next"
  fi
  xdotool key Escape
  within 50 window_gone "^Select Layer$" || failed "\"Select Layer\" stayed after Escape"
else
  failed "L on the plane being drawn opened no \"Select Layer\""
fi
focus_frame
mouse_seen_at $((CX - 90)) $((CY + 70))
view_changes 50 "Space did not move the plane being drawn to the next layer" xdotool key space
view_changes 50 "a right click did not close the plane being drawn" xdotool click 3
xdotool key Escape
mouse_away
plane_drawn() {
  shoot
  BLUE=$(count_colour $((CX - 80)) $((CY - 60)) 160 120 0000FF)
  [ "${BLUE:-0}" -gt 10000 ]
}
if within 50 plane_drawn; then
  passed "the plane put on the next layer by Space is drawn in the bottom copper's blue ($BLUE pixels)"
else
  failed "the plane put on the next layer by Space is not drawn in the bottom copper's blue (${BLUE:-0} pixels, $BLUE_BEFORE before)"
fi
save_board_as "$WORK/Layers.p3p" Main
"$PROJECTGEN" planes "$WORK/Layers.p3p" Main >"$WORK/planes" || failed "the new board's planes could not be read"
cat "$WORK/planes"
if [ "$(grep -c '^plane 32 ' "$WORK/planes")" -eq 1 ] && [ "$(grep -c '^plane ' "$WORK/planes")" -eq 1 ]; then
  passed "the saved board holds the plane on the bottom layer (32)"
else
  failed "the saved board does not hold the plane on the bottom layer ($(grep '^plane ' "$WORK/planes" | tr '\n' ' '))"
fi

exit_program

# ---- The README's board with its plane ------------------------------------------------------
start_program
write_groupmove_board
open_through_explorer "$PROJECT"
CX=$((VX + VW / 2))
# "u" over the plane's middle zooms out about it, so that the plane turned
# and moved has room in the view. The plane's copper (the bottom layer's
# blue) then gives the view's mapping: its box's top left corner (BX0 BY0)
# and the world units of a pixel (SCALE).
mouse_seen_at $(((WX0 + WX1) / 2 / ZOOM - ORIGINX + VX)) $(((WY0 + WY1) / 2 / ZOOM - ORIGINY + VY))
focus_frame
view_changes 50 "\"u\" did not change the view" xdotool key u
mouse_off_view
zoomed_out() {
  shoot
  box=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#0000FF" \
    -fill white -opaque "#0000FF" -format "%@" info: 2>/dev/null)
  case "$box" in *x*+*+*) ;; *) return 1 ;; esac
  BW=${box%%x*} rest=${box#*+}
  BX0=$((VX + ${rest%%+*})) BY0=$((VY + ${rest#*+}))
  SCALE=$(((WX1 - WX0) / BW))
  [ "$BW" -gt 20 ] && [ "$SCALE" -gt $((ZOOM * 3 / 2)) ]
}
wait_for 50 "\"u\" did not zoom out about the plane" zoomed_out
echo "zoomed out: $SCALE world units a pixel, the plane's copper from $BX0,$BY0"
# The screen point of a world point of the board.
sx() { echo $((BX0 + ($1 - WX0) / SCALE)); }
sy() { echo $((BY0 + ($1 - WY0) / SCALE)); }
points() { "$PROJECTGEN" points "$PROJECT" Main >"$1" || fail "the saved board could not be read"; }
boxes() { "$PROJECTGEN" planes "$PROJECT" Main >"$1" || fail "the saved board's planes could not be read"; }
points "$WORK/points.0"
# Every plane's stored box against the extent of its corners, one line
# each: "box: x0 y0 x1 y1 corners: x0 y0 x1 y1".
plane_boxes() {
  boxes "$WORK/boxes"
  points "$WORK/points"
  grep '^plane ' "$WORK/boxes" | awk '{ print "box:", $5, $6, $7, $8 }' >"$WORK/stored"
  awk '$1 == "plane" {
         x0 = x1 = $3; y0 = y1 = $4
         for (i = 3; i < NF; i += 2) {
           if ($i < x0) x0 = $i; if ($i > x1) x1 = $i
           if ($(i + 1) < y0) y0 = $(i + 1); if ($(i + 1) > y1) y1 = $(i + 1)
         }
         print "corners:", x0, y0, x1, y1
       }' "$WORK/points" >"$WORK/extents"
  paste -d ' ' "$WORK/stored" "$WORK/extents"
}
# 0 when every plane's box is the extent of its corners.
boxes_follow() {
  plane_boxes >"$WORK/pairs"
  cat "$WORK/pairs"
  awk '$2 != $7 || $3 != $8 || $4 != $9 || $5 != $10 { bad = 1 } END { exit bad }' "$WORK/pairs"
}
# "yes" when the parts or the via of two point lists differ, else "no".
others_changed() {
  grep -v '^plane \|^track ' "$1" >"$WORK/others.a"
  grep -v '^plane \|^track ' "$2" >"$WORK/others.b"
  cmp -s "$WORK/others.a" "$WORK/others.b" && echo no || echo yes
}

# A tool started and ended: a click would start it again, not pick.
choose_insert t
mouse_seen_at "$(sx 384048000)" "$(sy 375000000)"
xdotool key Escape

# "Edit", "Edit", and a click on the first track's end on R1's pad over the
# plane: a menu of what stands there (R1, then the track) opens, and the
# track is chosen; the end follows the mouse 40 pixels left and 30 up.
EX=$(sx 377647200) EY=$(sy 380390400)
edit_pick
click_at "$EX" "$EY"
pick_menu() {
  shoot
  [ "$(count_colour $((EX + 6)) $((EY + 4)) 80 30 F0F0F0)" -gt 1200 ]
}
if within 30 pick_menu; then
  # A pause over the item, as a hand makes, before the click on it.
  xdotool mousemove $((EX + 40)) $((EY + 31))
  sleep 0.3
  xdotool click 1
  end_menu_gone() { ! pick_menu; }
  within 30 end_menu_gone || failed "the menu of what stands at the track's end stayed after its first line was chosen"
else
  failed "a click on the track's end over the plane opened no menu of what stands there"
fi
glide "$EX" "$EY" $((EX - 40)) $((EY - 30))
xdotool click 1
mouse_away
save_open_board
points "$WORK/points.1"
MOVED=$(awk 'NR == FNR { if ($1 == "track") a[++n] = $0; next } $1 == "track" { if ($0 != a[++m]) print }' \
  "$WORK/points.0" "$WORK/points.1")
echo "the track after the move: ${MOVED:-unchanged}"
set -- $MOVED
if [ "${3:-}" = 377647200 ] && [ "${4:-}" = 386791200 ] && [ "${5:-377647200}" -lt 377647200 ] &&
  [ "${6:-380390400}" -lt 380390400 ] && [ "$(others_changed "$WORK/points.0" "$WORK/points.1")" = no ] &&
  [ "$(grep '^plane ' "$WORK/points.0")" = "$(grep '^plane ' "$WORK/points.1")" ]; then
  passed "\"Edit\", \"Edit\" and a click on a track's end over the plane take the end alone; the plane stays"
else
  failed "\"Edit\", \"Edit\" and a click on a track's end over the plane did not move that end alone"
  diff "$WORK/points.0" "$WORK/points.1"
fi

# A rectangle dragged from one point to another, let go: what it takes is
# in hand once the menu bar shows the Selection menu ("$WORK/free.png" keeps
# the bar with nothing in hand).
band() {
  mouse_seen_at "$1" "$2"
  cp "$WORK/shot.png" "$WORK/free.png"
  xdotool mousedown 1
  glide "$1" "$2" "$3" "$4"
  xdotool mouseup 1
  wait_for 50 "the rectangle took nothing in hand" something_held
}
something_held() { shoot; menu_bar_held "$WORK/free.png"; }
nothing_held() { shoot; ! menu_bar_held "$WORK/free.png"; }
# A rectangle over the plane where nothing else stands (below the right
# part's track, right of C1) takes the plane alone; "." turns it about the
# point the mouse was set on, and the plane, moved up and left over the
# empty board above the parts, is put down by a click.
boxes "$WORK/boxes.1"
band "$(sx 388000000)" "$(sy 387700000)" "$(sx 391500000)" "$(sy 388700000)"
set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
view_changes 50 "\".\" did not turn the plane in hand" xdotool key period
glide "$1" "$2" $(($1 - 60)) $(($2 - 20))
xdotool click 1
mouse_off_view
cp "$WORK/shot.png" "$WORK/turned.png"
save_open_board
points "$WORK/points.2"
if ! cmp -s "$WORK/points.1" "$WORK/points.2" && [ "$(others_changed "$WORK/points.1" "$WORK/points.2")" = no ]; then
  passed "a rectangle where only the plane stands takes it alone: turned and put down, the rest stays"
else
  failed "the rectangle over the plane alone did not turn the plane alone"
  diff "$WORK/points.1" "$WORK/points.2"
fi
if boxes_follow; then
  passed "the turned plane's box is the extent of its turned corners"
else
  failed "the turned plane's box is not the extent of its corners"
fi
# The plane's corners' extent now (NX0 NY0 NX1 NY1) and where it was (OX0
# OY0 OX1 OY1), every other item inside the latter.
set -- $(awk '{ print $7, $8, $9, $10 }' "$WORK/pairs") 0 0 0 0
NX0=$1 NY0=$2 NX1=$3 NY1=$4
set -- $(awk '$1 == "plane" { print $5, $6, $7, $8 }' "$WORK/boxes.1") 0 0 0 0
OX0=$1 OY0=$2 OX1=$3 OY1=$4
# A point of the view on the turned plane, ten pixels clear of where it
# was (so of every other item) and of the view's edges: "x y", or nothing.
new_copper() {
  awk -v nx0="$(sx "$NX0")" -v ny0="$(sy "$NY0")" -v nx1="$(sx "$NX1")" -v ny1="$(sy "$NY1")" \
    -v ox0="$(sx "$OX0")" -v oy0="$(sy "$OY0")" -v ox1="$(sx "$OX1")" -v oy1="$(sy "$OY1")" \
    -v vx0=$((VX + 20)) -v vy0=$((VY + 20)) -v vx1=$((VX + VW - 20)) -v vy1=$((VY + VH - 20)) 'BEGIN {
      for (i = 1; i < 10; i++) for (j = 1; j < 10; j++) {
        x = int(nx0 + (nx1 - nx0) * i / 10); y = int(ny0 + (ny1 - ny0) * j / 10)
        if (x < vx0 || x > vx1 || y < vy0 || y > vy1) continue
        if (x > ox0 - 10 && x < ox1 + 10 && y > oy0 - 10 && y < oy1 + 10) continue
        print x, y; exit
      }
    }'
}
# The plane is drawn there. "Edit", "Edit" and a click there pick it: its
# copper gives way to its ghost's outline. Escape puts it down where it is
# (the mouse did not move it).
set -- $(new_copper)
if [ $# -eq 2 ]; then
  shoot
  DRAWN=$(count_colour $(($1 - 4)) $(($2 - 4)) 9 9 0000FF)
  if [ "${DRAWN:-0}" -ge 60 ]; then
    passed "the turned plane is drawn where it was put down ($DRAWN of 81 pixels at $1,$2)"
  else
    failed "the turned plane is not drawn where it was put down (${DRAWN:-0} of 81 pixels at $1,$2)"
  fi
  focus_frame
  BLUE=$(count_colour "$VX" "$VY" "$VW" "$VH" 0000FF)
  edit_pick
  click_at "$1" "$2"
  picked() {
    shoot
    LEFT=$(count_colour "$VX" "$VY" "$VW" "$VH" 0000FF)
    [ "$LEFT" -lt $((BLUE / 4)) ]
  }
  if within 30 picked; then
    passed "a click on the turned plane's copper where it was not before picks it ($LEFT of $BLUE blue pixels left)"
  else
    failed "a click on the turned plane's copper where it was not before picks nothing ($LEFT of $BLUE blue pixels left)"
  fi
  xdotool key Escape
  put_back() {
    shoot
    [ "$(count_colour "$VX" "$VY" "$VW" "$VH" 0000FF)" -gt $((BLUE * 3 / 4)) ]
  }
  within 50 put_back || failed "Escape did not put the picked plane down"
else
  failed "the turned plane shows no copper in the view clear of where it was ($NX0 $NY0 $NX1 $NY1)"
fi

# Space over the plane's copper, eight pixels in from a corner clear of the
# other items and of the view's edges, takes that corner in hand (the grab
# of a polygon); the mouse takes it 16 pixels further out, and Escape keeps
# it there ("Accept Polygon").
CORNER=$(awk -v nx0="$NX0" -v ny0="$NY0" -v nx1="$NX1" -v ny1="$NY1" -v sx0="$(sx "$NX0")" -v sy0="$(sy "$NY0")" \
  -v sx1="$(sx "$NX1")" -v sy1="$(sy "$NY1")" -v ox0="$(sx "$OX0")" -v oy0="$(sy "$OY0")" -v ox1="$(sx "$OX1")" \
  -v oy1="$(sy "$OY1")" -v vx0=$((VX + 30)) -v vy0=$((VY + 30)) -v vx1=$((VX + VW - 30)) -v vy1=$((VY + VH - 30)) 'BEGIN {
    split(nx0 " " nx1, xs, " "); split(ny0 " " ny1, ys, " "); split(sx0 " " sx1, ps, " "); split(sy0 " " sy1, qs, " ")
    for (i = 1; i <= 2; i++) for (j = 1; j <= 2; j++) {
      x = ps[i]; y = qs[j]
      if (x < vx0 || x > vx1 || y < vy0 || y > vy1) continue
      if (x > ox0 - 20 && x < ox1 + 20 && y > oy0 - 20 && y < oy1 + 20) continue
      print xs[i], ys[j], (i == 1 ? -1 : 1), (j == 1 ? -1 : 1); exit
    }
  }')
set -- $CORNER
if [ $# -eq 4 ]; then
  CWX=$1 CWY=$2 OUTX=$3 OUTY=$4
  AX=$(($(sx "$CWX") - 8 * OUTX)) AY=$(($(sy "$CWY") - 8 * OUTY))
  focus_frame
  # A hand's pace: the mouse arrives, nudged, and the cross-hair says the view saw it.
  xdotool mousemove "$AX" "$AY"
  sleep 0.2
  xdotool mousemove $((AX + 1)) $((AY + 1))
  sleep 0.1
  xdotool mousemove "$AX" "$AY"
  wait_for 50 "the view drew no cross-hair at the mouse at $AX,$AY" crosshair_near "$AX" "$AY"
  view_changes 50 "Space over the plane took nothing in hand" xdotool key space
  glide "$AX" "$AY" $((AX + 16 * OUTX)) $((AY + 16 * OUTY))
  # The corner in hand drawn where the mouse left it before Escape keeps it.
  shoot
  within 50 view_still || failed "the view did not come to rest with the corner in hand"
  xdotool key Escape
  mouse_away
  save_open_board
  points "$WORK/points.3"
  # The corner's new place; every other corner where it was.
  MOVED=$(awk -v x="$CWX" -v y="$CWY" 'NR == FNR { if ($1 == "plane") for (i = 3; i < NF; i += 2) was[$i " " $(i + 1)] = 1; next }
    $1 == "plane" { for (i = 3; i < NF; i += 2) if (!(($i " " $(i + 1)) in was)) print $i, $(i + 1) }' \
    "$WORK/points.2" "$WORK/points.3")
  echo "the corner at $CWX $CWY is now at ${MOVED:-its place}"
  set -- $MOVED 0 0
  if [ "$(echo "$MOVED" | wc -w)" -eq 2 ] && [ $((($1 - CWX) * OUTX)) -gt 0 ] && [ $((($2 - CWY) * OUTY)) -gt 0 ] &&
    [ "$(others_changed "$WORK/points.2" "$WORK/points.3")" = no ]; then
    passed "Space over the plane takes its nearest corner, and Escape keeps it where the mouse took it"
  else
    failed "Space over the plane and Escape did not move its nearest corner alone"
    diff "$WORK/points.2" "$WORK/points.3"
  fi
  if boxes_follow; then
    passed "the plane's box follows the corner moved out"
  else
    failed "the plane's box did not follow the corner moved out"
  fi
else
  failed "the turned plane has no corner in the view clear of the other items ($NX0 $NY0 $NX1 $NY1)"
fi

# Copy and paste: a rectangle round the middle of the track between R1 and
# R2, over the plane, takes the track, both parts and the plane; Ctrl+C
# asks whether to leave the parts out (OK), Ctrl+V hangs the copies on the
# mouse and a click puts them down above the board.
focus_frame
band "$(sx 382500000)" "$(sy 379400000)" "$(sx 385500000)" "$(sy 381400000)"
xdotool key ctrl+c
if within 50 window_named "^Copy Selection$"; then
  press_enter_in "^Copy Selection$"
  within 50 window_gone "^Copy Selection$" || failed "\"Copy Selection\" stayed after OK"
else
  failed "Ctrl+C with the parts in the rectangle asked nothing"
fi
focus_frame
xdotool key Escape
within 50 nothing_held || failed "Escape left the copied selection in hand"
mouse_seen_at "$CX" $((VY + 80))
view_changes 50 "Ctrl+V hung nothing on the mouse" xdotool key ctrl+v
glide "$CX" $((VY + 80)) $((CX + 6)) $((VY + 86))
xdotool click 1
mouse_away
save_open_board
points "$WORK/points.4"
PLANES=$(grep -c '^plane ' "$WORK/points.4")
TRACKS=$(grep -c '^track ' "$WORK/points.4")
if [ "$PLANES" -eq 2 ] && [ "$TRACKS" -eq 6 ]; then
  passed "a rectangle over the plane, Ctrl+C, Ctrl+V and a click add a copy of the track and of the plane"
else
  failed "the copy and paste left $PLANES planes and $TRACKS tracks (2 and 6 expected)"
fi
if boxes_follow; then
  passed "the pasted plane's box is the extent of its corners"
else
  failed "a plane's box is not the extent of its corners after the paste"
fi

finish_checks
