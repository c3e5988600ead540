#!/bin/sh
# The status bar of a board as the designer reads it, on a private X server:
# its layer, selection and mode parts read from screenshots, each compared
# pixel for pixel with the bar pl3_projectgen draws holding the texts
# expected (check_status). The board (pl3_projectgen statusboard) holds R1
# and R2 of a netlist ("RES", "10k"), two tracks of the default width (8
# thou) and two vias of the default via size, each pair apart; with the
# mouse and the keys:
#   - nothing in hand: the layer new tracks go on, nothing else;
#   - "Select" (Space), a click on a track: the track's layer, "Track 8
#     Thou", "Edit Selection - Move Mode"; rectangles over the two tracks,
#     the two vias, the two parts and everything: "2 Tracks Selected (8
#     Thou)", "2 Vias Selected (...)", "2 Symbols Selected (R1, R2)" and "6
#     Items Selected"; R2 picked by its body: "R2 (RES, 10k)";
#   - "Tools", "Measurement tool", a click and the mouse 3 mm right and 4 mm
#     up: "Difference : x - 3.00 mm, y - 4.00 mm" and "Distance - 5.00 mm,
#     Angle - 53.13 degrees";
#   - "Insert", "Arc (Ends)", its two ends 6 mm apart and the mouse, which
#     sets the centre, 4 mm below their middle: "Set Arc Centre (Radius 5.00
#     mm)";
#   - "Tools", "Toggle Corner Radius": "Radius Corner (25 Thou)", the radius
#     the program starts with;
#   - "Insert", "Via": the via to come and "Add New Via"; "Insert", "Text"
#     and its dialog's OK: the text's size and "Add New String";
#   - "Insert", "Straight Track", a first segment on the top layer: the top
#     layer, "Track 8 Thou", "Add New Track"; Space: the layer part names the
#     bottom layer, and goes on naming it after a move, the click and
#     Escape; saved, the board holds the second segment on the bottom layer,
#     with a via where it joins the first.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_status_bar_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them, with the parts of the bar
# that read otherwise than expected.
#   usage: xvfb_status_bar_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_status_bar_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_status_bar_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release
XVFB_SCREEN=1600x1200x24

PROJECT="$WORK/Status.p3p"
"$PROJECTGEN" statusboard "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
[ -n "$ORIGINY" ] || fail "the test project does not hold the view expected"
start_xvfb
start_program
open_through_explorer "$PROJECT"
echo "frame ${WIDTH}x${HEIGHT} at $X,$Y; view ${VW}x${VH} at $VX,$VY"
# Screen points of a point so many millimetres from the board's middle.
MIDDLE=384048000 MM=1440000
sx() { echo $(((MIDDLE + $1 * MM) / ZOOM - ORIGINX + VX)); }
sy() { echo $(((MIDDLE + $1 * MM) / ZOOM - ORIGINY + VY)); }
TOP="Top Layer" BOTTOM="Bottom Layer"
TRACK="Track 8 Thou"
VIA_SIZE="0.4 mm hole 0.7 mm copper"
MOVE="Edit Selection - Move Mode"

# Over an empty spot of the board, as a designer's hand comes to it.
xdotool mousemove "$(sx 0)" "$(sy -9)"
check_status "Nothing in hand" "$TOP" "" ""

# ---- Selections -------------------------------------------------------------------------
# "Select": Space over an empty spot above the parts.
select_tool_here() {
  focus_frame
  mouse_seen_at "$(sx 0)" "$(sy -9)"
  xdotool key space
  sleep 0.4  # the tool changes with nothing to show for it; the next step is paced
}
# A rectangle dragged with "Select" from one point to another (in mm).
select_rectangle() {
  select_tool_here
  xdotool mousemove "$(sx "$1")" "$(sy "$2")"
  sleep 0.3  # a hand's pace before the button
  xdotool mousedown 1
  glide "$(sx "$1")" "$(sy "$2")" "$(sx "$3")" "$(sy "$4")"
  xdotool mouseup 1
}
# Escape lets the selection go; the bar is read empty again before the next step.
let_go() {
  focus_frame
  xdotool key Escape
  within 50 status_reads "$TOP" "" "" || failed "after Escape the status bar still reads what was in hand"
}

select_tool_here
click_at "$(sx -4)" "$(sy 0)"
check_status "One track picked" "$TOP" "$TRACK" "$MOVE"
let_go
select_rectangle -7 -1 7 1
check_status "A rectangle over the two tracks" "$TOP" "2 Tracks Selected (8 Thou)" "$MOVE"
let_go
select_rectangle -7 3 7 5
check_status "A rectangle over the two vias" "$TOP" "2 Vias Selected ($VIA_SIZE)" "$MOVE"
let_go
select_rectangle -7 -7 7 -2
check_status "A rectangle over the two parts" "$TOP" "2 Symbols Selected (R1, R2)" "$MOVE"
let_go
select_rectangle -8 -8 8 6
check_status "A rectangle over the whole board" "$TOP" "6 Items Selected" "$MOVE"
let_go
select_tool_here
click_at "$(sx 4)" "$(sy -4)"
check_status "R2 picked by its body" "$TOP" "R2 (RES, 10k)" "$MOVE"
let_go

# ---- Tools ------------------------------------------------------------------------------
# "Tools" (the sixth item of the bar while nothing is selected) and its item's key.
choose_tool() { choose_from_menu 224 Tools "$1"; }
choose_tool m
click_at "$(sx 8)" "$(sy 3)"
glide "$(sx 8)" "$(sy 3)" "$(sx 11)" "$(sy -1)"
check_status "A measurement 3 mm right and 4 mm up" "$TOP" "Difference : x - 3.00 mm, y - 4.00 mm" \
  "Distance - 5.00 mm, Angle - 53.13 degrees"
let_go

choose_insert e
click_at "$(sx -3)" "$(sy 7)"
click_at "$(sx 3)" "$(sy 7)"
# The mouse sets the centre, on the ends' perpendicular bisector: 4 mm below
# the middle of a chord of 6 mm gives a radius of 5 mm.
glide "$(sx 3)" "$(sy 7)" "$(sx 0)" "$(sy 11)"
check_status "An arc by its ends 6 mm apart, its centre 4 mm from their middle" "$TOP" "Arced $TRACK" \
  "Set Arc Centre (Radius 5.00 mm)"
let_go

choose_tool c
check_status "The corner radius tool" "$TOP" "" "Radius Corner (25 Thou)"
let_go

# ---- Items being placed -----------------------------------------------------------------
choose_insert v
glide "$(sx 8)" "$(sy 6)" "$(sx 9)" "$(sy 6)"
check_status "A via in hand" "$TOP" "Via $VIA_SIZE" "Add New Via"
let_go

if insert_text T1; then
  glide "$(sx 8)" "$(sy 6)" "$(sx 9)" "$(sy 6)"
  check_status "A text in hand" "$TOP" "Text Designator (16)" "Add New String"
fi
let_go

# ---- A track drawn and flipped to the other side ----------------------------------------------
# A first segment on the top layer, then Space and a second.
choose_insert t
click_at "$(sx 7)" "$(sy 9)"
glide "$(sx 7)" "$(sy 9)" "$(sx 9)" "$(sy 9)"
check_status "A track being drawn" "$TOP" "$TRACK" "Add New Track"
xdotool click 1
check_status "A track's first segment put down" "$TOP" "$TRACK" "Add New Track"
xdotool key space
check_status "Space on the track being drawn" "$BOTTOM" "$TRACK" "Add New Track"
glide "$(sx 9)" "$(sy 9)" "$(sx 11)" "$(sy 9)"
check_status "The flipped track after a move" "$BOTTOM" "$TRACK" "Add New Track"
xdotool click 1
check_status "The flipped track after its click" "$BOTTOM" "$TRACK" "Add New Track"
xdotool key Escape
# The track ends; the next click starts a new one on the layer it ended on.
check_status "The track ended with Escape" "$BOTTOM" "" ""
xdotool key Escape
mouse_off_view
save_open_board
list_tracks "$PROJECT" Main
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/points" || fail "the saved board could not be read"
L=$((MIDDLE + 7 * MM)) J=$((MIDDLE + 9 * MM)) R=$((MIDDLE + 11 * MM)) H=$((MIDDLE + 9 * MM))
if grep -q "^track 1 $L $H $J $H " "$WORK/tracks" && grep -q "^track 32 $J $H $R $H " "$WORK/tracks" &&
  grep -q "^hole $J $H$" "$WORK/points"; then
  passed "saved: the segment drawn after Space on the bottom layer, a via where it joins the first"
else
  failed "the saved board does not hold the flipped track on the bottom layer with its via:"
  cat "$WORK/tracks"
  grep '^hole' "$WORK/points"
fi

kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
shoot
finish_checks
