#!/bin/sh
# The status bar while parts are placed and tracks change layer, on a
# private X server, its parts read from screenshots pixel for pixel against
# the bar pl3_projectgen draws holding the texts expected (check_status):
#   - a four-layer board (pl3_projectgen statusboard with 4 layers):
#     "Insert", "Straight Track", a first segment on the top layer; Space,
#     "Options", "Flip Layer" and Space again: the layer part names each
#     layer the track goes to in turn, the inner layers and the bottom one,
#     and still names the last after the click and Escape; saved, the second
#     segment lies on the bottom layer with a via where it joins the first;
#   - the board of the symbol mapping check (pl3_projectgen mapping: its
#     netlist's R1 mapped to the footprint "RES"): "s" over the board, R1 in
#     "Insert Symbol" and "Place", as the README places parts: while the part
#     follows the mouse the status bar reads "R1 (RES, 10k)" and "New
#     Symbol"; a click puts it down, and the saved board holds it;
#   - the README's first board (pl3_projectgen firstdesign): R2 picked by its
#     body (the second line of the menu its designator opens) reads "R2
#     (RES, 10k)"; a rectangle over the whole board counts its items, and
#     names no layer (its plane is on the bottom, the rest on the top);
#   - the README's first schematic (pl3_projectgen firstschematic), whose
#     bar has the selection and the mode in its parts 1 and 2: R2's
#     designator picked reads "Designator Locator 32", a wire being drawn
#     "Wire Thin Line (0.2 mm)" and "Add New Wire", Shift+N over a wire "Add
#     New Net Name Locator"; the name typed in "Net Name" is drawn in hand
#     before the mouse moves, and is saved on the wire.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_status_placing_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them, with the parts of the bar
# that read otherwise than expected.
#   usage: xvfb_status_placing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_status_placing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_status_placing_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

# ---- A four-layer board: the track goes through the layers ------------------------------------
open_status_board

xdotool mousemove "$(sx 0)" "$(sy -9)"
check_status "Nothing in hand on a four-layer board" "$TOP" "" ""
choose_insert t
click_at "$(sx 7)" "$(sy 9)"
glide "$(sx 7)" "$(sy 9)" "$(sx 9)" "$(sy 9)"
xdotool click 1
check_status "A track's first segment put down" "$TOP" "$TRACK" "Add New Track"
xdotool key space
check_status "Space on the track being drawn" "$INNER1" "$TRACK" "Add New Track"
# "Options" (the bar's fourth item with a track in hand, after the
# document's menu, "File" and "Config"), "Flip Layer".
xdotool mousemove $((X + 120)) $((Y + 9)) click 1
if within 50 menu_shown $((X + 120)); then
  xdotool key y
  check_status "\"Options\", \"Flip Layer\" on the track being drawn" "$INNER2" "$TRACK" "Add New Track"
else
  failed "no \"Options\" menu with a track in hand"
fi
focus_frame
xdotool mousemove "$(sx 9)" "$(sy 9)"
sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
xdotool key space
check_status "Space once more" "$BOTTOM" "$TRACK" "Add New Track"
glide "$(sx 9)" "$(sy 9)" "$(sx 11)" "$(sy 9)"
xdotool click 1
check_status "The track's second segment put down" "$BOTTOM" "$TRACK" "Add New Track"
xdotool key Escape
check_status "The track ended with Escape" "$BOTTOM" "" ""
xdotool key Escape
mouse_off_view
save_open_board
list_tracks "$PROJECT" Main
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/points" || fail "the saved board could not be read"
L=$((MIDDLE + 7 * MM)) J=$((MIDDLE + 9 * MM)) R=$((MIDDLE + 11 * MM)) H=$((MIDDLE + 9 * MM))
if grep -q "^track 1 $L $H $J $H " "$WORK/tracks" && grep -q "^track 32 $J $H $R $H " "$WORK/tracks" &&
  grep -q "^hole $J $H$" "$WORK/points"; then
  passed "saved: the second segment on the bottom layer, a via where it joins the first"
else
  failed "the saved board does not hold the segments and the via drawn:"
  cat "$WORK/tracks"
  grep '^hole' "$WORK/points"
fi
exit_without_saving

# ---- A part of the netlist placed as the README places parts --------------------------------------
PROJECT="$WORK/Mapping.p3p"
"$PROJECTGEN" mapping "$PROJECT" Main "$WORK/Parts.p3l" >"$WORK/layout" || fail "the mapping project could not be written"
start_program
open_through_explorer "$PROJECT"
TOP="Top Layer"
if place_netlist_part r; then
  check_status "R1 of the netlist following the mouse" "$TOP" "R1 (RES, 10k)" "New Symbol"
  xdotool click 1
  sleep 0.5  # a person's pace: the part is put down, then the tool is put away
  xdotool key Escape
  mouse_off_view
  save_open_board
  if "$PROJECTGEN" placed "$PROJECT" Main | grep -q "^placed R1 "; then
    passed "saved: R1 placed"
  else
    failed "the saved board holds no placed R1"
  fi
fi
exit_without_saving

# ---- The README's first board -------------------------------------------------------------------
PROJECT="$WORK/FirstBoard.p3p"
"$PROJECTGEN" firstdesign "$PROJECT" Main >"$WORK/layout" || fail "the first board could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
start_program
open_through_explorer "$PROJECT"
mouse_off_view
part_at() { grep "^part $1 " "$WORK/layout" | awk '{ print $3, $4 }'; }
set -- $(part_at R2)
R2X=$(($1 / ZOOM - ORIGINX + VX)) R2Y=$(($2 / ZOOM - ORIGINY + VY))
select_here() {
  focus_frame
  xdotool mousemove "$R2X" $((R2Y - 80))
  sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
  xdotool key space
  sleep 0.4  # the tool changes with nothing to show for it; the next step is paced
}
select_here
PICKX=$R2X PICKY=$R2Y
click_at "$R2X" "$R2Y"
# The designator stands on the body: its menu's second line is the part.
if within 20 pick_menu_shown; then
  xdotool mousemove $((R2X + 40)) $((R2Y + 12 + 19))
  sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
  xdotool click 1
  within 50 pick_menu_gone || echo "note: the pick menu stayed after its second line was chosen"
fi
check_status "R2 of the first board picked by its body" "$TOP" "R2 (RES, 10k)" "Edit Selection - Move Mode"
focus_frame
xdotool key Escape
# The whole board in a rectangle from above its left corner to below its right.
select_here
xdotool mousemove $((VX + 20)) $((VY + 20))
sleep 0.3  # a hand's pace before the button
xdotool mousedown 1
glide $((VX + 20)) $((VY + 20)) $((VX + VW - 20)) $((VY + VH - 20))
xdotool mouseup 1
# Every track, via, plane and part of the board; the plane lies on the
# bottom layer and the rest on the top: no single layer to name.
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/points" || fail "the first board could not be read"
ITEMS=$(grep -c '^track \|^hole \|^plane \|^placed ' "$WORK/points")
check_status "A rectangle over the whole first board" "" "$ITEMS Items Selected" "Edit Selection - Move Mode"
focus_frame
xdotool key Escape

exit_without_saving

# ---- The README's first schematic: the bar's selection and mode parts ------------------------------
write_first_schematic
start_program
open_through_explorer "$PROJECT"
STATUS_KIND=schematic
set -- $(awk '$1 == "body" && $2 == "R2" { print $3, $4 }' "$WORK/layout")
BX=$(($1 / ZOOM - ORIGINX + VX)) BY=$(($2 / ZOOM - ORIGINY + VY))
# The hand over an empty spot below the circuit.
focus_frame
xdotool mousemove "$BX" $((BY + 200))
check_status "Nothing in hand on the schematic" "" ""
# "Select" and a click on R2's designator, 12 pixels above its body.
sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
xdotool key space
sleep 0.4  # the tool changes with nothing to show for it; the next step is paced
click_at "$BX" $((BY - 12))
check_status "R2's designator picked" "Designator Locator 32" "Edit Selection - Move Mode"
focus_frame
xdotool key Escape
# "Insert" (the sixth item of a schematic's bar), "Wire", a click and a move.
xdotool mousemove $((X + 212)) $((Y + 9)) click 1
if within 50 menu_shown $((X + 212)); then
  xdotool key w
  sleep 0.4  # the tool is taken up with nothing to show for it; the click is paced
  click_at $((BX + 100)) $((BY + 100))
  glide $((BX + 100)) $((BY + 100)) $((BX + 160)) $((BY + 100))
  check_status "A wire being drawn" "Wire Thin Line (0.2 mm)" "Add New Wire"
else
  failed "the schematic's \"Insert\" menu did not open"
fi
focus_frame
xdotool key Escape
# Shift+N over the wire from C1's first pin to the corner, at its middle: the
# net name tool, named on the bar; a click there asks the name ("Net Name"),
# and the name typed is in hand, drawn where the mouse stands, before the
# mouse moves; a second click puts it down, and the saved schematic names
# the wire so.
NX=$((995781600 / ZOOM - ORIGINX + VX)) NY=$((1013155200 / ZOOM - ORIGINY + VY))
mouse_off_view
focus_frame
mouse_seen_at "$NX" "$NY"
xdotool key shift+n
check_status "Shift+N over a wire" "" "Add New Net Name Locator"
# The name's text (the net name colour) about the point.
name_text_pixels() { count_colour $((NX - 30)) $((NY - 8)) 60 16 808000; }
name_text_drawn() {
  shoot
  [ "$(name_text_pixels)" -gt 25 ]
}
xdotool click 1
find_dialog "^Net Name$"
focus_window "$D"
xdotool type SIG
xdotool key Return
wait_for 50 "\"Net Name\" stayed after Enter" window_gone "^Net Name$"
if within 30 name_text_drawn; then
  passed "the name in hand is drawn before the mouse moves ($(name_text_pixels) pixels of its text)"
else
  failed "the name in hand is not drawn until the mouse moves ($(name_text_pixels) pixels of its text)"
fi
xdotool click 1
sleep 0.3  # a hand's pace between the click and the key that puts the tool away
focus_frame
xdotool key Escape
mouse_off_view
# The name is put down once the saved schematic holds it; the check below
# judges the last listing.
sig_on_wire() { [ -n "$(awk '$1 == "label" && $2 == "netname" && $4 == 1013155200 && $NF == "SIG"' "$WORK/named")" ]; }
saved_showing 50 named sig_on_wire
if sig_on_wire; then
  passed "saved: the wire carries the net name SIG"
else
  failed "the saved schematic holds no net name SIG on the wire:"
  grep '^label' "$WORK/named"
fi

kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
shoot
finish_checks
