#!/bin/sh
# The markers the checks leave, on a private X server, checked by the pixels
# of screenshots against the saved board's markers (pl3_projectgen markers:
# each marker's points and its label's place and box). The board is the
# README's first one (pl3_projectgen firstdesign: R1, R2 and C1 routed round
# a ring, a GND plane under them, zoom level 7), the grid of 1/20 inch taken
# from the "Grids" pane. With the mouse and the keys, as a designer works:
#   - "Insert", "Straight Track" from R1's right pad (VIN) straight down
#     across GND's flat leg, then "DRC", "Perform Full DRC": two "Net
#     Conflict" markers, on the same row of points;
#   - that track undone (Backspace), and on a grid of 10 thou a VIN track from
#     the VIN track down past C1's GND pad and across under its VOUT pad, 6
#     thou from each, and the full check again: two "Too close (Default
#     Rule)" markers close together;
#   - Shift+F8 (the markers removed), "Tools", "Check Route" and a click on
#     R1's VIN pad: the net tool's markers of the same two clearances.
# After each: every leader runs from its marked point to its own label (the
# marker's pixels joined from the point reach the label), no marker pixel
# stands away from the markers' points and labels (a leader to nowhere), and
# no two labels cover each other (their boxes apart, each label drawn in its
# own box). Every check runs and reports; the test fails when any failed.
# The last screenshot is kept as xvfb_marker_leaders_check.png in
# OUTPUT_DIR, and XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_marker_leaders_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_marker_leaders_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_marker_leaders_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_design
# Screen pixels of world coordinates at the board's saved view.
sx() { echo $(($1 / ZOOM - ORIGINX + VX)); }
sy() { echo $(($1 / ZOOM - ORIGINY + VY)); }
pad_at() { set -- $(grep "^pad $1 " "$WORK/layout"); echo "$(sx "$3") $(sy "$4")"; }
set -- $(pad_at R1.2)
R12X=$1 R12Y=$2
set -- $(pad_at C1.1)
C11X=$1 C11Y=$2
STEP=$((1828800 / ZOOM))  # 1/20 inch, some 14 pixels
echo "view ${VW}x${VH} at $VX,$VY; R1.2 at $R12X,$R12Y, C1.1 at $C11X,$C11Y; 1/20 inch $STEP pixels"

# A double click on a row of the "Grids" pane makes it the view's grid and
# gives the view the keys back: the 14th row is 1/20 inch, the 10th 10 thou.
grid_row() {
  xdotool mousemove $((X + 535)) $((Y + 500 - (14 - $1) * 16)) click --repeat 2 --delay 120 1
  sleep 0.5  # a person's pace: the pane takes the double click, then the hand goes on
}
grid_row 14
mouse_off_view

# "Insert", "Straight Track" and clicks at the points given, Escape after
# the last: track_through X1 Y1 X2 Y2 [X3 Y3].
track_through() {
  choose_insert t
  while [ $# -ge 2 ]; do
    # A hand's pace: the view sees the mouse arrive (nudged), then the click.
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousemove $(($1 + 1)) $(($2 + 1))
    sleep 0.1
    xdotool mousemove "$1" "$2"
    within 30 crosshair_near "$1" "$2" || echo "note: no cross-hair seen at $1,$2 before the click"
    xdotool click 1
    sleep 0.4  # a hand's pace between clicks
    shift 2
  done
  xdotool key Escape
  mouse_off_view
}

# The saved board's markers in screen pixels: "$WORK/marks" holds a line
# "m I" for marker I, "p X Y" for each of its points and "l X Y X1 Y1 X2 Y2"
# for its label's place and box (Y1 the top on the screen).
read_markers() {
  save_open_board
  "$PROJECTGEN" markers "$PROJECT" Main >"$WORK/markers" || fail "the saved board could not be read"
  awk -v z="$ZOOM" -v ox="$ORIGINX" -v oy="$ORIGINY" -v vx="$VX" -v vy="$VY" '
    function px(v) { return int(v / z) - ox + vx }
    function py(v) { return int(v / z) - oy + vy }
    $1 == "marker" { print "m", ++n }
    $1 == "point" { print "p", px($2), py($3) }
    $1 == "label" { print "l", px($2), py($3), px($4), py($5), px($6), py($7) }' "$WORK/markers" >"$WORK/marks"
  MARKS=$(grep -c '^m ' "$WORK/marks")
}

# The pixels the markers added: white where after.png differs from
# before.png within the view, in "$WORK/mask.png" (view coordinates).
marker_mask() {
  convert "$WORK/before.png" "$WORK/after.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -compose difference \
    -composite -threshold 0 -fill white +opaque black "$WORK/mask.png"
}
white_in() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# Judges the markers of the last run against the pixels: check_markers WHAT
# COUNT (the number of markers WHAT leaves).
check_markers() {
  judged=$1
  read_markers
  if [ "$MARKS" -eq "$2" ]; then
    passed "$judged leaves $MARKS markers"
  else
    failed "$judged leaves $MARKS markers, not $2:"
    cat "$WORK/markers"
  fi
  marker_mask
  # Grown by two pixels, so that a leader's end meets the label it stops at
  # (the label's box has a margin round its letters).
  convert "$WORK/mask.png" -morphology Dilate Square:2 "$WORK/grown.png"
  [ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/mask.png" "$XVFB_SHOTS/mask$SHOTS.png" && cp "$WORK/marks" "$XVFB_SHOTS/marks$SHOTS"
  # (a) From each point, the marker's pixels reach its own label.
  reached=0 lost=
  awk '$1 == "m" { m = $2 } $1 == "p" { print m, $2, $3 } ' "$WORK/marks" >"$WORK/pointsof"
  while read -r m x y; do
    box=$(awk -v m="$m" '$1 == "m" { k = $2 } $1 == "l" && k == m { print $4, $5, $6, $7 }' "$WORK/marks")
    set -- $box
    l=$(($1 - VX)) t=$(($2 - VY)) w=$(($3 - $1)) h=$(($4 - $2))
    # The leader's first pixel: the marker's pixel nearest the point, within
    # four pixels (its start may stand a pixel off the point's).
    set -- $l $t $w $h $(convert "$WORK/grown.png" -crop "9x9+$((x - VX - 4))+$((y - VY - 4))" +repage txt:- 2>/dev/null |
      awk -F'[,: ]+' '/#FFFFFF|white|gray\(255\)/ { d = ($1 - 4) ^ 2 + ($2 - 4) ^ 2; if (b == "" || d < b) { b = d; x = $1; y = $2 } }
        END { if (b != "") print x, y }')
    l=$1 t=$2 w=$3 h=$4
    fx=$((x - VX - 4 + ${5:-4})) fy=$((y - VY - 4 + ${6:-4}))
    convert "$WORK/grown.png" -fill red -draw "color $fx,$fy floodfill" "$WORK/filled.png"
    # The label's box reached (a leader stops at its edge, which stands a
    # margin off the letters): red within it.
    joined=$(convert "$WORK/filled.png" -crop "${w}x${h}+$l+$t" +repage -fill black +opaque red \
      -fill white -opaque red -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
    if [ "${joined:-0}" -gt 0 ]; then
      reached=$((reached + 1))
    else
      lost="$lost marker $m's point $x,$y (label box $box);"
    fi
  done <"$WORK/pointsof"
  if [ -z "$lost" ] && [ "$reached" -gt 0 ]; then
    passed "$judged: each of the $reached leaders runs from its point to its own label"
  else
    failed "$judged: leaders that do not reach their label:$lost"
  fi
  # (b) Nothing of the markers away from their points and labels: every
  # marker pixel lies in the box of some marker's points and label box,
  # grown by three pixels.
  draw=
  m=0
  while [ "$m" -lt "$MARKS" ]; do
    m=$((m + 1))
    set -- $(awk -v m="$m" '$1 == "m" { k = $2 } k == m && $1 == "p" { print $2, $3 } k == m && $1 == "l" { print $4, $5; print $6, $7 }' \
      "$WORK/marks" | awk 'NR == 1 { l = $1; t = $2; r = $1; b = $2 }
        { if ($1 < l) l = $1; if ($1 > r) r = $1; if ($2 < t) t = $2; if ($2 > b) b = $2 }
        END { print l, t, r, b }')
    draw="$draw rectangle $(($1 - VX - 3)),$(($2 - VY - 3)) $(($3 - VX + 3)),$(($4 - VY + 3))"
  done
  stray=$(convert "$WORK/mask.png" -fill black -draw "$draw" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  if [ "${stray:-1}" -eq 0 ]; then
    passed "$judged: every pixel of the markers lies by their points and labels"
  else
    failed "$judged: $stray pixels of the markers stand away from their points and labels"
  fi
  # (c) No two labels cover each other: their boxes apart, and each box
  # holds its label's letters.
  awk '$1 == "l" { print $4, $5, $6, $7 }' "$WORK/marks" >"$WORK/labels"
  covered=$(awk '{ l[NR] = $1; t[NR] = $2; r[NR] = $3; b[NR] = $4 }
    END { for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
            if (l[i] < r[j] && l[j] < r[i] && t[i] < b[j] && t[j] < b[i]) printf " %d and %d;", i, j }' "$WORK/labels")
  empty=
  while read -r l t r b; do
    ink=$(white_in "$WORK/mask.png" $((l - VX)) $((t - VY)) $((r - l)) $((b - t)))
    [ "${ink:-0}" -ge 40 ] || empty="$empty $l,$t ($ink pixels);"
  done <"$WORK/labels"
  if [ -z "$covered" ] && [ -z "$empty" ]; then
    passed "$judged: no label covers another, each drawn in its own box"
  else
    failed "$judged: labels cover each other:$covered; boxes without their label:$empty"
  fi
  cp "$WORK/after.png" "$WORK/shot.png"
}

# ---- Net conflicts: a VIN track across GND's flat leg ----------------------------------------
shoot
cp "$WORK/shot.png" "$WORK/board.png"
track_through "$R12X" "$R12Y" "$R12X" $((C11Y + STEP))
cp "$WORK/shot.png" "$WORK/before.png"
perform_full_drc
mouse_off_view
cp "$WORK/shot.png" "$WORK/after.png"
check_markers "The full check of a track across two nets" 2

# ---- Clearances: a VIN track 6 thou from C1's two pads ---------------------------------------
# Backspace (Undo) takes the track away and Shift+F8 the markers: the view
# shows the board as it opened.
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + 70))
sleep 0.3  # a person's pace: the mouse comes to rest over the view before the keys
xdotool key BackSpace
sleep 0.5  # a person's pace between the two keys; as_opened waits for what they do
xdotool key shift+F8
as_opened() {
  mouse_off_view
  [ "$(changed_between "$WORK/board.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -le 20 ]
}
within 100 as_opened || fail "Backspace and Shift+F8 did not bring the board back as it opened"
grid_row 10
# 30 thou right of C1's GND pad down to 30 thou below its pads, then right
# to 50 thou past its VOUT pad: each pad's copper reaches 20 thou from its
# centre and the 8 thou track 4 thou from its line, 6 thou apart where the
# rule asks 8. A pixel is 3.5 thou: the click snaps to the point asked.
THOU=36576
set -- $(grep '^pad C1.1 ' "$WORK/layout")
LEFT=$(sx $(($3 + 30 * THOU))) BELOW=$(sy $(($4 + 30 * THOU)))
set -- $(grep '^pad C1.2 ' "$WORK/layout")
track_through "$LEFT" "$R12Y" "$LEFT" "$BELOW" "$(sx $(($3 + 50 * THOU)))" "$BELOW"
cp "$WORK/shot.png" "$WORK/before.png"
perform_full_drc
mouse_off_view
cp "$WORK/shot.png" "$WORK/after.png"
check_markers "The full check of a track too close to two pads" 2

# ---- The net tool: "Tools", "Check Route" and a click on VIN's pad ------------------------------
# Shift+F8 takes the markers away; the tool then checks VIN alone and marks
# the same two clearances.
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + 70))
sleep 0.3  # a person's pace: the mouse comes to rest over the view before the key
cp "$WORK/before.png" "$WORK/track.png"
xdotool key shift+F8
as_tracked() {
  mouse_off_view
  [ "$(changed_between "$WORK/track.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -le 20 ]
}
within 100 as_tracked || fail "Shift+F8 did not take the markers away"
cp "$WORK/shot.png" "$WORK/before.png"
# The pad and the plane under it: the tool's menu of the two copper groups,
# whose first line is VIN's.
PICKX=$R12X PICKY=$R12Y
check_route_at "$R12X" "$R12Y"
if within 20 pick_menu_shown; then
  xdotool mousemove $((PICKX + 40)) $((PICKY + 12))
  sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
  xdotool click 1
fi
mouse_off_view
tool_marked() {
  shoot
  [ "$(changed_between "$WORK/before.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -gt 100 ] && view_still
}
within 100 tool_marked || failed "\"Check Route\" on VIN marked nothing"
mouse_off_view
cp "$WORK/shot.png" "$WORK/after.png"
focus_frame
xdotool key Escape
mouse_off_view
check_markers "\"Check Route\" on VIN with its track too close to two pads" 2

finish_checks
