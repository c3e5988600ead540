#!/bin/sh
# The first half of a designer's day on a private X server, driven with the
# mouse and the keys as a designer works, each step checked by the pixels of
# screenshots and by the saved project read back with pl3_projectgen:
#   - a new schematic; a double click in the "Grids" pane gives the view
#     its grid and the keys back (the cross hairs follow the mouse, "u"
#     zooms out); "Insert", "Symbol..." places two resistors and a
#     capacitor from a parts library (written by pl3_projectgen parts: the
#     program's library editors would take many more steps), each following
#     the mouse whether it came from the item chooser or from the "Component
#     Bin" dialog's OK or "Load New..."; "Insert", "Wire" joins their pins;
#     F4 packages each symbol ("Load new definition..." and "New from loaded
#     definition"), annotated as R1, R2 and C1, each then showing its
#     designator over it as its value under it; "Tools", "Perform DRC..."
#     says "Schematic DRC passed.";
#   - a new board; "Nets", "Import Net" reads the schematic's netlist through
#     the Tango plug-in (the program writes no netlist file from a schematic:
#     the script writes it, as the designer's netlister would); "Insert
#     Symbol" maps the parts to the library's footprints and places them; the
#     ratsnest shows; "Insert", "Straight Track" routes the three nets with
#     the mouse, "Insert", "Via" puts a via on one;
#   - on a grid of 10 thou a track is drawn too close to C1's GND pad on
#     purpose; "DRC", "Perform Full DRC" marks the fault beside it; the
#     track's end, held and put down away from the pad, leaves the next run
#     marking nothing; the saved board's log holds "Clearance check failed."
#     and then "Clearance check passed.";
#   - "Planes", "Plane" draws a plane on the bottom layer (Space while it is in
#     hand), "Planes", "Assign Plane Net" and a click on it give it net GND,
#     and "Auto Place Thermal Breaks" cuts thermal breaks about one of GND's
#     pads (the library's footprints have through pads; the routed copper
#     joins R1.1 and C1.1, and one joint to the plane serves both) and names
#     the other in the Diagram Console; pl3_projectgen planes and loglines
#     read them back;
#   - after "Select" (Space), a click on R2's body over the plane takes the
#     part in hand, not the plane's nearest corner, and Escape puts it back:
#     the view is as it was; VIN's left leg widened to 50 thou ("Edit Size",
#     W) and its right leg by "Options", "Set Size..." are drawn in their
#     copper's colour over the plane;
#   - "File", "Save As..." writes the project; then the whole board, dragged
#     round with a rectangle, is moved and R2, picked by its body, turned:
#     "File", "Save" keeps the board shifted whole and R2 turned;
#   - "File", "Exit" ends the program with 0.
# The account is a fresh one (an empty HOME beside the fresh configuration)
# and the project is saved as the README's step 6 types it,
# "~/Pelmora3/Projects/First.p3p": the first open dialog starts in the home
# folder (not in the folder the program was started from), the save dialog
# offers to make the missing folders, and the schematic's tab takes its
# saved name; Enter closes the netlist import's log; with the track tool in
# hand the status bar shows the layer and the width of the track to come.
# Every step prints its time ("step NAME: 1.23 s"). The last screenshot is
# kept as xvfb_designer_day_check.png in OUTPUT_DIR; XVFB_SHOTS names a folder
# that keeps all of them, and the board's as first_design.png.
#
# What this script exports for the second half of the day, which it sources
# from xvfb_designer_day_late.sh beside it when that file exists and runs as
# `designer_day_late "$PROJECT"`:
#   PROJECT     absolute path of the saved project (".p3p"): schematic
#               "Circuit" and board "Main"
#   PL3         the installed program, INSTALL its install folder, PROJECTGEN
#               pl3_projectgen
#   DISPLAY     the private X server (still running; the program has ended)
#   WORK        a scratch folder removed at the end, SHOTS the screenshot count
#   LIBRARY     the parts library of the install folder
#   and every function of xvfb_support.sh (start_program, open_file_menu,
#   find_view, shoot, passed, failed, finish_checks, ...), plus step_begin
#   NAME and step_end, which print a step's time.
#   usage: xvfb_designer_day_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program (with the projectgen of its build) is used when it has
# been built. Either is installed as the README's run command installs it,
# "cmake --install" of its build folder, and the day starts the installed
# program, with the parts library and the netlist of its install folder.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_designer_day_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_designer_day_check.png
RELEASE_DIR=$(dirname "${RELEASE:-.}")/..
if [ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] &&
  [ -x "$RELEASE_DIR/tools/projectgen/pl3_projectgen" ]; then
  PL3=$RELEASE
  PROJECTGEN=$RELEASE_DIR/tools/projectgen/pl3_projectgen
fi
. "$(dirname "$0")/xvfb_support.sh"
install_program "$PL3"
export PROJECTGEN

# A step's time: step_begin NAME ... step_end.
step_begin() {
  STEP=$1
  STEP_START=$(date +%s%N)
}
step_end() {
  ms=$((($(date +%s%N) - STEP_START) / 1000000))
  printf 'step %s: %d.%02d s\n' "$STEP" $((ms / 1000)) $((ms % 1000 / 10))
}
# The cross hairs stay where the mouse left the view: parked near its
# corner they cross nothing drawn. Not at the very edge: a tool still in
# hand there (Escape ends a track, not the track tool) scrolls the view.
mouse_away() {
  # A hand's pace: through the view's corner, then off it, where the view
  # is waited for to stand still.
  xdotool mousemove $((VX + VW - 30)) $((VY + VH - 30))
  sleep 0.3
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  shoot
  within 30 view_still || echo "note: the view did not stand still with the mouse off it"
}
# Double click on a row of the Grids pane (the right column, under Info)
# makes it the window's grid and gives the view the keys back; the 14th row
# is 1/20 inch.
grid_twentieth_inch() {
  xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
  sleep 0.5
}
# A tool chosen from a menu, the mouse at once back in the middle of the
# view: a tool whose mouse waits at the view's edge (or above it, on the
# menu bar) scrolls the view. tool_from_menu AT NAME KEYS...
tool_from_menu() {
  at=$1 name=$2
  shift 2
  focus_frame
  xdotool mousemove $((X + at)) $((Y + 9)) click 1
  wait_for 150 "the $name menu did not open" menu_shown $((X + at))
  xdotool key "$@" mousemove $((VX + VW / 2)) $((VY + VH / 2))
  sleep 0.3
}
# The view has the keys (the grid chosen in the Grids pane gave them back);
# "7" zooms to level 7 about the mouse: 1/20 inch some 14 pixels.
zoom_level_7() {
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  sleep 0.3
  xdotool key 7
  sleep 0.4
}

# The README's parts library and the netlist of its schematic, from the
# install folder.
LIBRARY="$INSTALL/Libraries/Parts.p3l"
NETLIST="$INSTALL/Examples/First Design.net"

start_xvfb
# A fresh account: an empty home folder beside the fresh configuration. The
# project goes where the README's step 6 puts it, typed as it writes it.
export HOME="$WORK/home"
mkdir -p "$HOME"
TYPED_PROJECT="~/Pelmora3/Projects/First.p3p"
PROJECT="$HOME/Pelmora3/Projects/First.p3p"
export LIBRARY PROJECT WORK
step_begin start
# Started from a folder of its own that holds a folder: the save dialog must
# not open there.
mkdir -p "$WORK/started/Started Here"
HERE=$(pwd)
cd "$WORK/started" || fail "no folder to start from"
start_program
cd "$HERE" || fail "the test's folder is gone"
step_end

# ---- The schematic ----------------------------------------------------------------
step_begin "new schematic"
new_schematic
focus_frame
# The grid of 1/20 inch chosen in the Grids pane gives the keys and the mouse
# back to the view: its cross hairs stand where the mouse comes back in, and
# three steps out about the middle (the key "u") make a part about a fifth of
# the view wide, showing many more of the grid's dots.
grid_twentieth_inch
MIDX=$((VX + VW / 2)) MIDY=$((VY + VH / 2))
xdotool mousemove "$MIDX" "$MIDY"
# The white of the cross hairs along the mouse's row and column in the view.
hairs_at_mouse() {
  shoot
  HAIRS=$(($(count_colour "$VX" "$MIDY" "$VW" 1 FFFFFF) + $(count_colour "$MIDX" "$VY" 1 "$VH" FFFFFF)))
  [ "$HAIRS" -gt $(((VW + VH) / 2)) ]
}
within 30 hairs_at_mouse
DOTS=$(count_colour "$VX" "$VY" "$VW" "$VH" FFFF00)
for n in 1 2 3; do
  xdotool key u
  sleep 0.3
done
# The three steps out taken: many more dots.
more_dots() {
  shoot
  MORE=$(count_colour "$VX" "$VY" "$VW" "$VH" FFFF00)
  [ "$MORE" -gt $((DOTS * 4)) ]
}
within 50 more_dots
echo "after the Grids pane's double click: $HAIRS cross-hair pixels at the mouse; $DOTS grid dots, $MORE after \"u\""
[ "$HAIRS" -gt $(((VW + VH) / 2)) ] && passed "after a double click in the Grids pane the cross hairs follow the mouse" ||
  failed "after a double click in the Grids pane the cross hairs stayed behind ($HAIRS pixels at the mouse)"
[ "$MORE" -gt $((DOTS * 4)) ] && passed "after a double click in the Grids pane the view takes the keys" ||
  failed "\"u\" after a double click in the Grids pane did not zoom out ($DOTS grid dots, then $MORE)"
mouse_away
shoot
[ "$(loose_ends | wc -l)" -eq 0 ] || fail "the new page is not empty"
step_end

step_begin "place symbols"
put_down() {
  focus_frame
  click_at "$1" "$2"
}
# The part in hand follows the mouse along the foot of the view, where
# nothing is placed: its (green) lines beside the mouse at one place, then
# at another and no longer at the first. follows_mouse ROAD
GHOSTY=$((VY + VH - 50))
ghost_at() { count_colour $(($1 - 10)) $((GHOSTY - 25)) 110 50 00FF00; }
follows_mouse() {
  focus_frame
  xdotool mousemove $((VX + 40)) "$GHOSTY"
  sleep 0.2
  xdotool mousemove $((VX + 30)) "$GHOSTY"
  ghost_first() { shoot; first=$(ghost_at $((VX + 30))); [ "$first" -gt 20 ]; }
  within 30 ghost_first
  xdotool mousemove $((VX + 170)) "$GHOSTY"
  ghost_moved() {
    shoot
    second=$(ghost_at $((VX + 170)))
    left=$(ghost_at $((VX + 30)))
    [ "$second" -gt 20 ] && [ "$left" -eq 0 ]
  }
  within 30 ghost_moved
  if [ "$first" -gt 20 ] && [ "$second" -gt 20 ] && [ "$left" -eq 0 ]; then
    passed "the part placed from $1 follows the mouse ($first, then $second pixels)"
  else
    failed "the part placed from $1 does not follow the mouse ($first, then $second pixels, $left left behind)"
  fi
}
# R1 through the library's item chooser. The first open dialog starts in the
# user's documents: on a fresh account the empty home folder (the list
# empty), not the folder the program was started from (which holds a
# folder, listed first).
choose_from_menu 212 Insert s
find_dialog "^Open$"
shoot
LISTED=$(count_other $((D_X + 14)) $((D_Y + 40)) $((D_WIDTH - 40)) 40 FFFFFF)
if [ "${LISTED:-1}" -eq 0 ]; then
  passed "the first open dialog starts in the empty home folder"
else
  failed "the first open dialog lists something: it did not start in the empty home folder ($LISTED pixels)"
fi
pick_from_library 3 || fail "\"Symbol...\" on an empty schematic offered no library to choose from"
follows_mouse "the library's item chooser"
put_down $((VX + 40)) $((VY + VH / 3))
mouse_away
shoot
loose_ends >"$WORK/ends"
set -- $(cat "$WORK/ends")
[ $# -eq 4 ] || fail "the first resistor shows $(($# / 2)) pin ends, not 2"
P1X=$1 P1Y=$2 P2X=$3
# A 1/20 inch grid step in pixels (the part is six steps long), in tenths.
G10=$((($3 - $1) * 10 / 6))
gx() { echo $((P1X + ($1 * G10 + 5) / 10)); }
gy() { echo $((P1Y + ($1 * G10 + 5) / 10)); }
echo "R1's pins at $P1X,$P1Y and $P2X,$4; a grid step of $G10 tenths of a pixel"
# R2 from the "Component Bin" dialog (its OK takes the loaded resistor).
choose_from_menu 212 Insert s
within 50 window_named "^Component Bin$" || fail "\"Symbol...\" showed no \"Component Bin\" dialog"
xdotool key Return
within 50 window_gone "^Component Bin$" || fail "the \"Component Bin\" dialog stayed"
follows_mouse "the Component Bin's OK"
put_down "$(gx 10)" "$P1Y"
# C1 through the dialog's "Load New..." and the library.
choose_from_menu 212 Insert s
find_dialog "^Component Bin$"
xdotool mousemove $((D_X + 276)) $((D_Y + 164)) click 1
pick_from_library 0 || fail "\"Load New...\" offered no library to choose from"
follows_mouse "the Component Bin's \"Load New...\""
put_down "$(gx 5)" "$(gy 5)"
mouse_away
shoot
ENDS=$(loose_ends | wc -l)
[ "$ENDS" -eq 6 ] && passed "two resistors and a capacitor placed from the library: 6 pin ends" ||
  failed "the page shows $ENDS pin ends, not the 6 of three two-pin parts"
step_end

step_begin "wire"
# Insert, Wire: a click a leg, Escape ends the wire.
wire() {
  tool_from_menu 212 Insert w
  while [ $# -ge 2 ]; do
    click_at "$1" "$2"
    shift 2
  done
  xdotool key Escape
  sleep 0.3
}
wire "$(gx 6)" "$P1Y" "$(gx 10)" "$P1Y"
wire "$(gx 16)" "$P1Y" "$(gx 16)" "$(gy 5)" "$(gx 11)" "$(gy 5)"
wire "$(gx 5)" "$(gy 5)" "$P1X" "$(gy 5)" "$P1X" "$P1Y"
mouse_away
shoot
ENDS=$(loose_ends | wc -l)
[ "$ENDS" -eq 0 ] && passed "three wires join every pin: no loose end is marked" ||
  failed "$ENDS loose ends are marked after wiring ($(loose_ends | tr '\n' ' '))"
# The (olive) text of a part's locators in a box of grid steps from R1's pin
# 1: text_at LEFT RIGHT TOP BOTTOM. A part's designator stands over its
# middle, its value under it; R1 spans steps 0 to 6, R2 10 to 16, C1 5 to
# 11 five steps lower.
text_at() { count_colour "$(gx "$1")" "$(gy "$3")" $(($(gx "$2") - $(gx "$1"))) $(($(gy "$4") - $(gy "$3"))) 808000; }
UNNAMED=$(text_at 1 5 -4 -1)
VALUE=$(text_at 1 5 1 4)
echo "R1 unpackaged: $UNNAMED pixels of text above it, $VALUE below it"
[ "$UNNAMED" -eq 0 ] && [ "$VALUE" -gt 40 ] && passed "an unpackaged part shows its value and no designator" ||
  failed "the unpackaged R1 shows $UNNAMED pixels of text above it, $VALUE below it (its value)"
step_end

step_begin "package"
# F4 over a symbol's body: the packaging pop-up; its entries "No free
# packages" (greyed), "New from loaded definition", "Load new definition...".
package_from_library() {
  focus_frame
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool key F4
  sleep 0.8
  xdotool key Down Down Down
  sleep 0.3
  xdotool key Return
  pick_from_library "$3" || fail "\"Load new definition...\" offered no library"
  sleep 0.5
}
package_from_library "$(gx 3)" $((P1Y - 2)) 4
focus_frame
xdotool mousemove "$(gx 13)" $((P1Y - 2))
sleep 0.4
xdotool key F4
sleep 0.8
xdotool key Down Down Right
sleep 0.4
xdotool key Return
sleep 0.5
package_from_library "$(gx 8)" $(($(gy 5) - 2)) 1
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/packaged.png"
set -- "$(text_at 1 5 -4 -1)" "$(text_at 11 15 -4 -1)" "$(text_at 6 10 1 4)"
echo "designators drawn: $1 pixels over R1, $2 over R2, $3 over C1"
[ "$1" -gt 40 ] && [ "$2" -gt 40 ] && [ "$3" -gt 40 ] &&
  passed "each packaged part shows its designator over it" ||
  failed "a packaged part shows no designator ($1 pixels over R1, $2 over R2, $3 over C1)"
set -- "$(text_at 1 5 1 4)" "$(text_at 11 15 1 4)" "$(text_at 6 10 6 9)"
echo "values drawn: $1 pixels under R1, $2 under R2, $3 under C1"
[ "$1" -gt 40 ] && [ "$2" -gt 40 ] && [ "$3" -gt 40 ] &&
  passed "each packaged part shows its value under it" ||
  failed "a packaged part shows no value ($1 pixels under R1, $2 under R2, $3 under C1)"
step_end

step_begin "schematic check"
choose_from_menu 252 Tools d
within 100 window_named "^Check DRC$" || fail "\"Perform DRC...\" opened no \"Check DRC\""
sleep 1
find_dialog "^Check DRC$"
shoot
cp "$WORK/shot.png" "$WORK/check.png"
# One report line, selected (white text on the selection colour), the rest white.
FIRST=$(count_other $((D_X + 12)) $((D_Y + 12)) $((D_WIDTH * 3 / 5)) 12 FFFFFF)
REST=$(count_other $((D_X + 12)) $((D_Y + 30)) $((D_WIDTH * 3 / 5)) 120 FFFFFF)
echo "Check DRC: $FIRST pixels on the first line, $REST below it"
if [ "${FIRST:-0}" -gt 500 ] && [ "${REST:-1}" -eq 0 ]; then
  passed "the schematic check reports one line, no problem"
else
  failed "the schematic check reports more than \"Schematic DRC passed.\" ($REST pixels below the first line)"
fi
xdotool key Escape
within 50 window_gone "^Check DRC$" || fail "\"Check DRC\" stayed"
step_end

step_begin "save schematic"
mouse_away
shoot
TAB_NEW=$(tab_bar_width)
open_save_dialog
xdotool type --delay 10 "$TYPED_PROJECT"
xdotool key Return
# The folders of "~/Pelmora3/Projects" do not exist yet: the dialog offers
# to make them (a second window captioned "Save As"), and Yes (Enter) does.
two_save_windows() { [ "$(xdotool search --name "^Save As$" 2>/dev/null | wc -l)" -ge 2 ]; }
within 50 two_save_windows || fail "no offer to make the project's folder"
xdotool key Return
within 50 window_focused "^Save Schematic As$" || fail "no name asked for the schematic"
[ -d "$HOME/Pelmora3/Projects" ] && passed "\"~/Pelmora3/Projects\" typed in the save dialog was made in the home folder" ||
  failed "the project's folder was not made in the home folder"
xdotool key ctrl+a
xdotool type --delay 10 Circuit
xdotool key Return
within 50 window_gone "^Save Schematic As$" || fail "the name dialog stayed"
within 50 test -s "$PROJECT" || fail "no project written"
"$PROJECTGEN" schematic "$PROJECT" Circuit >"$WORK/schematic" || fail "the saved schematic could not be read"
cat "$WORK/schematic"
if [ "$(grep -c '^symbol ' "$WORK/schematic")" -eq 3 ] &&
  [ "$(grep '^symbol ' "$WORK/schematic" | cut -d' ' -f2 | sort | tr '\n' ' ')" = "C1 R1 R2 " ]; then
  passed "the saved schematic holds three symbols, packaged and annotated C1, R1 and R2"
else
  failed "the saved schematic's symbols are not C1, R1 and R2"
fi
# The tab no longer says "New Schematic": it reads the saved schematic's
# name, "Circuit", as the README's step 6 says, narrower than "New
# Schematic" (the project's name before it would make it wider).
mouse_away
shoot
TAB_SAVED=$(tab_bar_width)
if [ "${TAB_SAVED:-0}" -ne "${TAB_NEW:-0}" ] && [ "${TAB_SAVED:-0}" -lt "${TAB_NEW:-0}" ]; then
  passed "the schematic's tab took its saved name ($TAB_NEW -> $TAB_SAVED pixels wide)"
else
  failed "the schematic's tab does not read \"Circuit\" after Save As ($TAB_NEW -> $TAB_SAVED pixels wide)"
fi
step_end

# ---- The board --------------------------------------------------------------------
# The program writes no netlist file from a schematic (its net check builds
# the nets for checking only): the install folder's "First Design.net" is
# the schematic's netlist as a netlister writes it, in the Tango form, with
# the library's footprints for names.

step_begin "new board"
open_file_menu document
xdotool key n
sleep 0.3
xdotool key p
within 50 window_named "^Create New PCB$" || fail "no \"Create New PCB\" dialog"
xdotool key Return
within 50 window_gone "^Create New PCB$" || fail "the \"Create New PCB\" dialog stayed"
sleep 0.5
find_view
grid_twentieth_inch
zoom_level_7
step_end

step_begin "import netlist"
import_net_from_menu "$NETLIST"
within 150 window_named "^Net Import Progress$" || fail "no \"Net Import Progress\" dialog"
find_dialog "^Net Import Progress$"
shoot
# "Net List imported ok." alone: the first row selected, white text on the
# selection colour, nothing below.
LX=$((D_X + 14)) LY=$((D_Y + 12)) LW=$((D_WIDTH - 40))
SELECTION=$(pixel_colour $((LX + LW - 10)) $((LY + 1)))
band=$(count_colour "$LX" $((LY + 1)) "$LW" 1 "$SELECTION")
empty=$(count_colour "$LX" $((LY + 24)) "$LW" 60 FFFFFF)
if [ "$SELECTION" != FFFFFF ] && [ "${band:-0}" -gt $((LW * 2 / 3)) ] && [ "${empty:-0}" -ge $((LW * 60 * 95 / 100)) ]; then
  passed "the netlist was imported: \"Net List imported ok.\" alone in the import log"
else
  failed "the import log shows more than its success line"
fi
# Enter presses its Close, the default button, as the README's dialogs take
# Enter. The log is hidden, not destroyed.
xdotool key Return
log_hidden() { ! xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
if within 100 log_hidden; then
  passed "Enter closed the \"Net Import Progress\" dialog"
else
  failed "Enter did not close the \"Net Import Progress\" dialog"
  xdotool mousemove $((D_X + D_WIDTH / 2)) $((D_Y + D_HEIGHT - 21)) click 1
  within 100 log_hidden || fail "the import log stayed"
fi
step_end

step_begin "place parts"
# "s" over the board: "Insert Symbol" lists the unplaced components C1, R1,
# R2; "Map..." gives the selected one a footprint from the library, "Place"
# puts it on the mouse, a click down.
place_first_design_parts 160
# Escape ends the placing: a tool near the view's edge scrolls it.
xdotool key Escape
sleep 0.3
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/placed.png"
# The pads: discs in the through pads' colour (with a white cross), one line
# "x y" each; a via's smaller disc is passed over.
pads() { colour_blobs 7F007F 9 40; }
pads >"$WORK/pads"
cat "$WORK/pads"
[ "$(wc -l <"$WORK/pads")" -eq 6 ] && passed "the three parts are placed: six pads on the board" ||
  failed "the board shows $(wc -l <"$WORK/pads") pads, not six"
step_end

step_begin "ratsnest"
# R1, R2 along the top row (pads 1 and 2 left to right), C1 below them.
set -- $(cat "$WORK/pads" | tr '\n' ' ')
[ $# -eq 12 ] || fail "the pads could not be told apart"
R11X=$1 R11Y=$2 R12X=$3 R12Y=$4 C11X=$5 C11Y=$6 C12X=$7 C12Y=$8 R21X=$9 R21Y=${10} R22X=${11} R22Y=${12}
# A ratsnest line is drawn white between the pads of a net: across the gap
# between R1 and R2 (VIN), and half way from R2's pad 2 to C1's (VOUT).
vin_line() { count_colour $((R12X + 12)) $((R12Y - 1)) $((R21X - R12X - 24)) 3 FFFFFF; }
vout_line() { count_colour $(((R22X + C12X) / 2 - 6)) $(((R22Y + C12Y) / 2 - 6)) 13 13 FFFFFF; }
VIN=$(vin_line) VOUT=$(vout_line)
if [ "${VIN:-0}" -gt $(((R21X - R12X - 24) / 2)) ] && [ "${VOUT:-0}" -gt 4 ]; then
  passed "the ratsnest shows the nets between the placed parts ($VIN and $VOUT line pixels)"
else
  failed "no ratsnest between the parts ($VIN and $VOUT line pixels)"
fi
step_end

step_begin "route"
# Insert, Straight Track: a click a leg, Escape ends the track.
track() {
  tool_from_menu 182 Insert t
  while [ $# -ge 2 ]; do
    click_at "$1" "$2"
    shift 2
  done
  xdotool key Escape
  sleep 0.3
}
# The track tool taken up and put down once (a click and Escape), then the
# pads found again: the view must not have moved under them.
# The dark (text) pixels of a part of the frame's status bar in the last
# screenshot: status_text LEFT WIDE, LEFT from the frame's left edge.
status_text() {
  convert "$WORK/shot.png" -crop "$2x14+$((X + $1))+$((Y + HEIGHT - 18))" +repage -colorspace Gray -threshold 50% \
    -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
status_shows_tool() {
  shoot
  LAYER_TEXT=$(status_text 306 138) WIDTH_TEXT=$(status_text 456 284)
  [ "${LAYER_TEXT:-0}" -gt 30 ] && [ "${WIDTH_TEXT:-0}" -gt 30 ]
}
pads_after_first_track_click() {
  tool_from_menu 182 Insert t
  # The tool in hand, no track started yet: the status bar shows the layer
  # (its second part) and the width the track will get (the third).
  # A busy machine redraws the status bar a while after the tool is taken.
  if within 50 status_shows_tool; then
    passed "with the track tool in hand the status bar shows the layer and the track's width ($LAYER_TEXT and $WIDTH_TEXT text pixels)"
  else
    failed "with the track tool in hand the status bar lacks the layer or the track's width ($LAYER_TEXT and $WIDTH_TEXT text pixels)"
  fi
  click_at $((VX + VW / 2)) $((VY + VH / 2))
  xdotool key Escape
  sleep 0.3
  mouse_away
  shoot
  pads >"$WORK/pads"
  set -- $(cat "$WORK/pads" | tr '\n' ' ')
  [ $# -eq 12 ] || fail "the pads moved or went after the track tool's first click ($(cat "$WORK/pads" | tr '\n' ' '))"
  R11X=$1 R11Y=$2 R12X=$3 R12Y=$4 C11X=$5 C11Y=$6 C12X=$7 C12Y=$8 R21X=$9 R21Y=${10} R22X=${11} R22Y=${12}
}
pads_after_first_track_click
# A leg a track, from a free point to a pad: the next leg of a track in
# hand would take a 45-degree corner.
MIDX=$(((R12X + R21X) / 2 / 14 * 14))
track "$MIDX" "$R12Y" "$R12X" "$R12Y"
track "$MIDX" "$R12Y" "$R21X" "$R21Y"
track "$R22X" "$C12Y" "$R22X" "$R22Y"
track "$R22X" "$C12Y" "$C12X" "$C12Y"
track "$R11X" "$C11Y" "$C11X" "$C11Y"
track "$R11X" "$C11Y" "$R11X" "$R11Y"
# Insert, Via: one on the GND track's corner.
tool_from_menu 182 Insert v
click_at "$R11X" "$C11Y"
xdotool key Escape
sleep 0.3
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/routed.png"
step_end

step_begin "drc"
# The report list of the progress dialog in the last screenshot: the white
# inside of the list (the dialog's largest white area, the selected line's
# blue taken as white), its rows of 14
# pixels; REPORT_ROWS counts the rows that show a line (ink or the selected
# last line) and REPORT_LAST the pixels of its lowest row that are not white.
# The list selects the line added last: a report longer than the list
# scrolls to it, so the lowest row shows a line, and a report that fits
# leaves the lowest row white.
report_rows() {
  set -- $(convert "$WORK/shot.png" -crop "${D_WIDTH}x${D_HEIGHT}+${D_X}+${D_Y}" +repage -fill white -opaque "#0078D7" \
    -fill black +opaque white \
    -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk '$NF ~ /255,255,255|gray\(255\)|white/ { split($2, g, /[x+]/); a = g[1] * g[2]; if (a > best) { best = a; box = g[1] " " g[2] " " g[3] " " g[4] } }
         END { print box }')
  RL_W=${1:-0} RL_H=${2:-0} RL_X=$((D_X + ${3:-0})) RL_Y=$((D_Y + ${4:-0}))
  REPORT_ROWS=0 REPORT_LAST=0
  row=0
  while [ $((row * 14 + 14)) -le $((RL_H + 2)) ]; do
    ink=$(count_other "$RL_X" $((RL_Y + row * 14)) "$RL_W" 13 FFFFFF)
    [ "${ink:-0}" -gt 20 ] && REPORT_ROWS=$((REPORT_ROWS + 1))
    REPORT_LAST=${ink:-0}
    row=$((row + 1))
  done
  echo "the report list (${RL_W}x${RL_H} at $RL_X,$RL_Y): $REPORT_ROWS of $row rows show a line, $REPORT_LAST pixels in the lowest"
}
# "DRC", "Perform Full DRC": the run's dialog "Design rule check progress"
# lists its report and waits for Close, which Enter gives.
full_drc() {
  focus_frame
  xdotool mousemove $((X + 366)) $((Y + 9)) click 1
  wait_for 150 "the DRC menu did not open" menu_shown $((X + 366))
  xdotool key f
  wait_for 100 "\"Perform Full DRC\" opened no progress dialog" window_named "^Design rule check progress$"
  D=$(xdotool search --name "^Design rule check progress$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  report_listed() {
    shoot
    [ "$(count_other $((D_X + 16)) $((D_Y + 110)) $((D_WIDTH - 40)) 120 FFFFFF F0F0F0)" -gt 300 ]
  }
  within 100 report_listed || failed "the progress dialog's report list stayed empty"
  # The run adds its lines one by one: the list is judged once two looks
  # in a row read the same.
  SEEN_ROWS=
  report_settled() {
    shoot
    report_rows
    [ "$REPORT_ROWS" -gt 0 ] && [ "$REPORT_ROWS $REPORT_LAST $RL_H" = "$SEEN_ROWS" ] && return 0
    SEEN_ROWS="$REPORT_ROWS $REPORT_LAST $RL_H"
    return 1
  }
  within 100 report_settled || echo "the report list did not settle: judged as last seen"
  focus_window "$D"
  xdotool key Return
  within 100 window_gone "^Design rule check progress$" || fail "the DRC's dialog stayed after Close"
  focus_frame
  mouse_away
}
# A track drawn too close on purpose: on a grid of 10 thou (the Grids pane's
# 10th row), from the VIN track straight down to 30 thou right of C1's pad 1
# (GND). The pad's copper reaches 20 thou from its centre and the 8 thou
# track 4 thou from its line: 6 thou apart, under the rule's 8.
# The double click hands the keys back to the board's view.
xdotool mousemove $((X + 535)) $((Y + 500 - 4 * 16)) click --repeat 2 --delay 120 1
sleep 0.5
pads_after_first_track_click
# 30 thou in pixels: the pads of a part stand 100 thou apart.
STRAYX=$((C11X + ((C12X - C11X) * 3 + 5) / 10))
track "$STRAYX" "$R12Y" "$STRAYX" "$C11Y"
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/before.png"
# A marker's label stands below and right of the fault, the track's end
# (the box starts right of the track, which is moved later).
LABEL="130x100+$((STRAYX + 10))+$C11Y"
full_drc
check_marker_drawn
cp "$WORK/shot.png" "$WORK/fault.png"
# The stray track held by its end and put down two grid steps up, where
# nothing of another net is near. A click takes up the last tool again until
# "Select" (Space, over an empty spot of the view) makes clicks pick; a click
# where more than one item stands (the track's end and C1's designator) opens
# a menu of them, whose first entry is the track.
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH - 40))
sleep 0.3
xdotool key space
sleep 0.4
pick_first_at "$STRAYX" "$C11Y"
xdotool mousemove "$STRAYX" $((C11Y - 14))
sleep 0.2
click_at "$STRAYX" $((C11Y - 28))
full_drc
# The library's footprints have what a designer gives each pad (resist
# openings on both sides): the clean board's report lists the checks alone,
# no "No Top Resist" or "No Bottom Resist" warning for each of the six pads,
# and fits in the list.
if [ "$REPORT_ROWS" -ge 4 ] && [ "$REPORT_LAST" -le 20 ]; then
  passed "the clean board's report fits in its list: $REPORT_ROWS lines, no mask warning among them"
else
  failed "the clean board's report runs past its list ($REPORT_ROWS rows shown, the lowest with $REPORT_LAST pixels): mask warnings?"
fi
# The second run marks nothing: beside the old fault the view is as it was
# before the first.
no_marker() {
  shoot
  CHANGED=$(convert "$WORK/before.png" "$WORK/shot.png" -crop "$LABEL" +repage -compose difference -composite \
    -threshold 0 -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${CHANGED:-99}" -le 40 ]
}
if within 50 no_marker; then
  passed "the run after the track was moved marks nothing beside the old fault"
else
  failed "the run after the track was moved leaves $CHANGED pixels changed beside the old fault"
fi
# The runs worked the connections out from the copper: the routed nets keep
# no ratsnest line (half way from R2's pad 2 to C1's, inside the routed loop).
VOUT=$(vout_line)
[ "${VOUT:-99}" -le 2 ] && passed "after the DRC the routed nets show no ratsnest line" ||
  failed "the routed net VOUT still shows its ratsnest line after the DRC ($VOUT pixels)"
step_end

step_begin "plane"
# "Planes" on the board's menu bar; item n of it by its place (1 "Plane" ...
# 5 "Assign Plane Net", 7 "Auto Place Thermal Breaks").
planes_item() {
  focus_frame
  xdotool mousemove $((X + 324)) $((Y + 9)) click 1
  wait_for 150 "the Planes menu did not open" menu_shown $((X + 324))
  xdotool mousemove $((X + 340)) $((Y + 32 + ($1 - 1) * 19)) click 1
  sleep 0.5
}
# The commonest colour of a box of the last screenshot but black: box_colour X Y W H.
box_colour() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:- 2>/dev/null | sort -rn |
    sed -n 's/^ *\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\2/p' | grep -v '^000000$' | head -n 1
}
# A rectangle two grid steps outside the six pads: four corners clicked, the
# right button on the last ends the outline. Space while the plane is
# in hand puts it on the other side: the tracks are on the top copper.
PX0=$((R11X - 28)) PY0=$((R11Y - 28)) PX1=$((R22X + 28)) PY1=$((C11Y + 28))
# An empty spot of the board inside the plane, away from every pad and track.
EMPTYX=$((PX0 + 8)) EMPTYY=$((PY1 - 14))
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/unplaned.png"
tool_from_menu 324 Planes p
click_at "$PX0" "$PY0"
xdotool key space
sleep 0.3
click_at "$PX1" "$PY0"
click_at "$PX1" "$PY1"
click_at "$PX0" "$PY1"
xdotool mousemove "$PX0" "$PY1"
sleep 0.2
xdotool mousemove $((PX0 + 1)) $((PY1 + 1))
sleep 0.1
xdotool mousemove "$PX0" "$PY1"
sleep 0.25
xdotool click 3
sleep 0.5
xdotool key Escape
sleep 0.3
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/planed.png"
PLANE=$(box_colour $((EMPTYX - 3)) $((EMPTYY - 3)) 7 7)
echo "the plane is #${PLANE:-none}"
[ -n "$PLANE" ] && passed "the plane is drawn about the pads (#$PLANE)" || failed "no plane drawn about the pads"
# "Planes", "Assign Plane Net" takes up a picking tool: a click on the plane
# where nothing else stands opens "Assign Plane Net" on "<none>"; GND (the
# first net after it) and OK give the plane its net.
planes_item 5
focus_frame
click_at "$R12X" $(((R12Y + C11Y) / 2))
if within 100 window_named "^Assign Plane Net$"; then
  D=$(xdotool search --name "^Assign Plane Net$" | head -n 1)
  focus_window "$D"
  xdotool key Down
  sleep 0.3
  xdotool key Return
  within 50 window_gone "^Assign Plane Net$" || failed "\"Assign Plane Net\" stayed after OK"
else
  failed "a click on the plane with \"Planes\", \"Assign Plane Net\" opened no \"Assign Plane Net\""
fi
xdotool key Escape
sleep 0.3
mouse_away
shoot
# The prongs of a thermal break cross a pad's void: the plane's colour 7
# pixels out from its centre at 0, 90, 180 and 270 degrees, where the void
# shows black before. prongs X Y: how many of the four.
prongs() {
  n=0
  for d in "7 0" "0 7" "-7 0" "0 -7"; do
    set -- "$1" "$2" $d
    [ "$(pixel_colour $(($1 + $3)) $(($2 + $4)))" = "$PLANE" ] && n=$((n + 1))
  done
  echo "$n"
}
# Every pad: "x y prongs".
pad_prongs() {
  for p in "$R11X $R11Y" "$R12X $R12Y" "$C11X $C11Y" "$C12X $C12Y" "$R21X $R21Y" "$R22X $R22Y"; do
    set -- $p
    printf '%s ' "$(prongs "$1" "$2")"
  done
}
BEFORE=$(pad_prongs)
echo "prongs about the pads (R1.1 R1.2 C1.1 C1.2 R2.1 R2.2) before: $BEFORE"
# The warning icons of the Diagram Console's lines (below the view).
log_icons() { count_colour $((X + 196)) $((VY + VH + 25)) 320 100 E8B020; }
ICONS=$(log_icons)
planes_item 7
if within 100 window_named "^Auto Thermal Break$"; then
  press_enter_in "^Auto Thermal Break$"
else
  failed "\"Auto Place Thermal Breaks\" opened no \"Auto Thermal Break\": the plane has no net"
  window_named "^Pelmora3$" && xdotool key Return
fi
mouse_away
# GND's pads are R1.1 and C1.1, one piece of copper with the via: the run
# joins it to the plane once, at the first of them the board lists. Prongs
# about that pad (three of the four probes: a track leaving the pad on the
# top copper hides one), none about the other GND pad nor the pads of VIN
# and VOUT. WITH and WITHOUT name the two GND parts, RANK the place of the
# pad with the prongs among the six from the left.
thermals_drawn() {
  shoot
  set -- $(pad_prongs)
  AFTER="$*"
  if [ "$1" -ge 3 ] && [ "$3" -eq 0 ]; then
    WITH=R1 WITHOUT=C1 RANK=1
  elif [ "$3" -ge 3 ] && [ "$1" -eq 0 ]; then
    WITH=C1 WITHOUT=R1 RANK=3
  else
    return 1
  fi
  [ $(($2 + $4 + $5 + $6)) -eq 0 ]
}
if within 100 thermals_drawn; then
  passed "thermal breaks cross the void about $WITH's GND pad, none about the other pads (prongs $AFTER, before $BEFORE)"
else
  WITH=C1 WITHOUT=R1 RANK=3
  failed "no thermal breaks about one GND pad alone (prongs ${AFTER:-?}, before $BEFORE)"
fi
# The pad left without prongs is named in the Diagram Console: one more
# line with the warning icon.
AFTER_ICONS=$(log_icons)
if [ "${AFTER_ICONS:-0}" -gt $((${ICONS:-0} + 100)) ]; then
  passed "the Diagram Console shows a new warning line after the run ($ICONS then $AFTER_ICONS icon pixels)"
else
  failed "the Diagram Console shows no new warning line after the run ($ICONS then $AFTER_ICONS icon pixels)"
fi
cp "$WORK/shot.png" "$WORK/thermals.png"
step_end

step_begin "escape"
# "Select" (Space over an empty spot, above the plane and away from the
# view's edges, where the view would scroll) makes clicks pick.
select_tool() {
  focus_frame
  xdotool mousemove "$MIDX" $((PY0 - 50))
  sleep 0.3
  xdotool key space
  sleep 0.4
}
# Then a click on R2's body, between its pads and below its name, over the
# plane, picks the part, not the plane's nearest corner: the part follows
# the mouse, and Escape puts it back. The view is then as it was: the part
# and every corner of the plane where they were.
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/before_escape.png"
# Pixels of a box of the screen (x y w h) that differ from before_escape.png.
changed_in() {
  convert "$WORK/before_escape.png" "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage \
    -compose difference -composite -threshold 0 -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
changed_pixels() { changed_in "$VX" "$VY" "$VW" "$VH"; }
select_tool
BODYX=$(((R21X + R22X) / 2)) BODYY=$((R21Y + 7))
click_at "$BODYX" "$BODYY"
xdotool mousemove $((BODYX + 30)) $((BODYY + 42))
sleep 0.2
xdotool mousemove $((BODYX + 31)) $((BODYY + 43))
# The part in hand: R2's pads have left their places, and every corner of
# the plane stands where it stood (a corner in hand moves two edges).
part_in_hand() {
  shoot
  LEFT=$(($(changed_in $((R21X - 4)) $((R21Y - 4)) 9 9) + $(changed_in $((R22X - 4)) $((R22Y - 4)) 9 9)))
  CORNERS=0
  for c in "$PX0 $PY0" "$PX1 $PY0" "$PX1 $PY1" "$PX0 $PY1"; do
    set -- $c
    CORNERS=$((CORNERS + $(changed_in $(($1 - 6)) $(($2 - 6)) 13 13)))
  done
  [ "$LEFT" -gt 20 ] && [ "$CORNERS" -eq 0 ]
}
if within 50 part_in_hand; then
  passed "a click on R2's body over the plane takes the part in hand, the plane's corners stay ($LEFT pixels left by its pads)"
else
  failed "a click on R2's body over the plane did not take the part alone in hand ($LEFT pixels changed at its pads, $CORNERS at the plane's corners)"
fi
xdotool key Escape
sleep 0.3
mouse_away
as_before() {
  shoot
  [ "$(changed_pixels)" -le 20 ]
}
if within 50 as_before; then
  passed "Escape puts R2 back and leaves the plane as it was"
else
  failed "after Escape the view differs from before in $(changed_pixels) pixels"
fi
step_end

step_begin "widen"
# VIN's left leg, picked (a menu of it and the plane under it: the track is
# its first line) and widened to 50 thou with "Edit Size" (W, the eleventh
# row of "Select Size"), then put down where it is. Its copper is drawn
# over the plane: the middle of the leg, where the thin leg's copper was
# drawn, shows the same colour, not the black of the plane's cut-away.
LEGX=$(((R12X + MIDX) / 2))
mouse_away
shoot
THIN=$(pixel_colour "$LEGX" "$R12Y")
[ "$THIN" != 000000 ] || failed "the thin leg shows no copper at $LEGX,$R12Y before it is widened"
# The leg at x, widened: its middle and 5 pixels off it in the thin leg's
# copper colour (5 pixels off, a thin leg shows the plane).
wide_copper() {
  shoot
  WIDE=$(pixel_colour "$1" "$R12Y")
  EDGE=$(pixel_colour "$1" $((R12Y + 5)))
  [ "$WIDE" = "$THIN" ] && [ "$EDGE" = "$THIN" ]
}
select_tool
pick_first_at "$LEGX" "$R12Y"
xdotool mousemove "$LEGX" "$R12Y"
sleep 0.3
xdotool key w
choose_fifty_thou "W on the picked leg"
click_at "$LEGX" "$R12Y"
mouse_away
if within 50 wide_copper "$LEGX"; then
  passed "the leg widened to 50 thou is drawn in its copper's colour over the plane (#$WIDE, as the thin leg's #$THIN)"
else
  failed "the leg widened to 50 thou shows #$WIDE at its middle and #$EDGE 5 pixels off it, not its copper's #$THIN"
fi
# VIN's right leg by the other road: picked, "Options", "Set Size..." (the
# menu's fifth group), the eleventh row again, and Enter ("Accept"). Its
# copper shows over the plane as the left leg's does.
RIGHTX=$(((MIDX + R21X) / 2))
select_tool
pick_first_at "$RIGHTX" "$R12Y"
options_fifty_thou "the right leg"
focus_frame
xdotool mousemove "$RIGHTX" "$R12Y"
sleep 0.2
xdotool key Return
sleep 0.3
mouse_away
if within 50 wide_copper "$RIGHTX"; then
  passed "the right leg widened through \"Options\", \"Set Size...\" is drawn in its copper's colour over the plane (#$WIDE)"
else
  failed "the right leg widened through \"Options\", \"Set Size...\" shows #$WIDE at its middle and #$EDGE 5 pixels off it, not its copper's #$THIN"
fi
step_end

step_begin "save board"
open_save_dialog
xdotool type --delay 10 "$TYPED_PROJECT"
xdotool key Return
# The project exists: the save dialog asks whether to use it ("... already
# exists. Do you want to replace it?"); Yes (Enter) adds the board to it.
if ! within 20 window_named "^Save PCB As$"; then
  xdotool key Return
fi
within 50 window_focused "^Save PCB As$" || fail "no name asked for the board"
xdotool key ctrl+a
xdotool type --delay 10 Main
xdotool key Return
within 50 window_gone "^Save PCB As$" || fail "the board's name dialog stayed"
sleep 1
list_tracks "$PROJECT" Main
cat "$WORK/tracks"
"$PROJECTGEN" planes "$PROJECT" Main >"$WORK/planes" || failed "the saved board's planes could not be read"
cat "$WORK/planes"
# The plane on the bottom copper (layer 32) with net GND; the thermal breaks
# on its layer, each with one end on a pad's centre (a track end met by no
# other leg).
if [ "$(grep -c '^plane 32 GND ' "$WORK/planes")" -eq 1 ]; then
  passed "the saved board holds the plane on the bottom copper, net GND"
else
  failed "the saved board holds no plane on the bottom copper with net GND ($(grep '^plane ' "$WORK/planes" | tr '\n' ' '))"
fi
BREAKS=$(grep -c '^thermal 32 ' "$WORK/planes")
ON_PADS=$(awk -v pads="$(grep '^track ' "$WORK/tracks" | awk '{ print $3 "," $4; print $5 "," $6 }' | sort | uniq -c | awk '$1 == 1 { print $2 }' | tr '\n' ' ')" \
  'BEGIN { n = split(pads, p, " "); for (i = 1; i <= n; i++) free[p[i]] = 1 }
   /^thermal 32 / && (($3 "," $4) in free || ($5 "," $6) in free) { k++ } END { print k + 0 }' "$WORK/planes")
if [ "$BREAKS" -ge 4 ] && [ "$ON_PADS" -eq "$BREAKS" ]; then
  passed "the saved board holds $BREAKS thermal breaks on the plane's layer, each from a pad's centre"
else
  failed "the saved board holds $BREAKS thermal breaks on the plane's layer, $ON_PADS of them from a pad's centre"
fi
# The log names the GND pad without prongs, at its centre, and the pad
# that has them ("log N kind flags x y text").
"$PROJECTGEN" loglines "$PROJECT" Main >"$WORK/log" || failed "the saved board's log could not be read"
SKIPPED="No thermal break on \"$WITHOUT\" pin \"1\" (net \"GND\"): joined by copper to \"$WITH\" pin \"1\", which has them."
SKIP_AT=$(awk -v text="$SKIPPED" '{ t = $0; for (i = 1; i <= 6; i++) sub(/^[^ ]* /, "", t) } t == text { print $5 " " $6 }' "$WORK/log")
if [ -n "$SKIP_AT" ]; then
  passed "the board's log says: $SKIPPED"
else
  failed "the board's log does not say: $SKIPPED ($(grep -i thermal "$WORK/log" | tr '\n' '|'))"
fi
TRACKS=$(track_count)
[ "$TRACKS" -ge 6 ] && passed "the saved board holds the routed tracks ($TRACKS)" ||
  failed "the saved board holds $TRACKS tracks, not the six routed"
# Routed as meant, the legs meet at their corners and the only free ends are
# the six pads: an end met by no other is a leg that went astray. The track
# drawn too close and moved away is the one whose two ends meet no other.
awk '/^track / { n++; a[n] = $3 " " $4; b[n] = $5 " " $6; e[a[n]]++; e[b[n]]++ }
     END { for (k = 1; k <= n; k++) print (e[a[k]] == 1 && e[b[k]] == 1 ? "stray " : "leg ") a[k] " " b[k] }' \
  "$WORK/tracks" >"$WORK/legs"
FREE=$(awk '$1 == "leg" { e[$2 " " $3]++; e[$4 " " $5]++ } END { n = 0; for (k in e) if (e[k] == 1) n++; print n }' \
  "$WORK/legs")
[ "$FREE" -eq 6 ] && passed "the legs meet at their corners: six free ends, the pads" ||
  failed "the routed legs leave $FREE free ends, not the six pads (a leg went astray: the view moved under the track tool)"
# The pads from the left are R1.1, R1.2, C1.1, C1.2, R2.1, R2.2: every
# thermal break starts at the centre of the GND pad the view showed them
# about (RANK), and the log's line stands at the other's (4 - RANK).
awk '$1 == "leg" { e[$2 " " $3]++; e[$4 " " $5]++ } END { for (k in e) if (e[k] == 1) print k }' "$WORK/legs" |
  sort -n >"$WORK/padsat"
WITH_AT=$(sed -n "${RANK}p" "$WORK/padsat")
WITHOUT_AT=$(sed -n "$((4 - RANK))p" "$WORK/padsat")
FROM_PAD=$(awk -v at="$WITH_AT" '/^thermal 32 / && ($3 " " $4) == at { k++ } END { print k + 0 }' "$WORK/planes")
if [ "$BREAKS" -ge 4 ] && [ "$FROM_PAD" -eq "$BREAKS" ]; then
  passed "all $BREAKS thermal breaks start at $WITH's GND pad ($WITH_AT)"
else
  failed "$FROM_PAD of $BREAKS thermal breaks start at $WITH's GND pad ($WITH_AT)"
fi
[ "$SKIP_AT" = "$WITHOUT_AT" ] && passed "the log's line stands at $WITHOUT's GND pad ($WITHOUT_AT)" ||
  failed "the log's line stands at ${SKIP_AT:-nothing}, not at $WITHOUT's GND pad ($WITHOUT_AT)"
# The moved track stands clear of every pad: 20 thou of pad, 4 of half
# track and the rule's 8 (a thou is 36576 units).
CLEAR=$(awk '$1 == "leg" { e[$2 " " $3]++; e[$4 " " $5]++ }
  $1 == "stray" { n++; sx[n] = $2; sy[n] = $3; tx[n] = $4; ty[n] = $5 }
  function dist(px, py, x1, y1, x2, y2,   dx, dy, t, l) {
    dx = x2 - x1; dy = y2 - y1; l = dx * dx + dy * dy
    t = l ? ((px - x1) * dx + (py - y1) * dy) / l : 0
    if (t < 0) t = 0; if (t > 1) t = 1
    return sqrt((x1 + t * dx - px) ^ 2 + (y1 + t * dy - py) ^ 2) }
  END { if (n != 1) { print "none"; exit }
        m = -1
        for (k in e) if (e[k] == 1) { split(k, p, " "); d = dist(p[1], p[2], sx[1], sy[1], tx[1], ty[1]) / 36576
                                      if (m < 0 || d < m) m = d }
        printf "%d\n", m }' "$WORK/legs")
if [ "$CLEAR" != none ] && [ "$CLEAR" -ge 32 ]; then
  passed "the track drawn too close was saved where it was moved: $CLEAR thou from the nearest pad's centre"
else
  failed "the saved board does not hold the moved track clear of the pads (${CLEAR} thou; $(grep stray "$WORK/legs"))"
fi
# The board's log holds both runs: the clearance fault, then a clean check.
FAULT=$(awk '/ Clearance check failed\.$/ { print $2; exit }' "$WORK/log")
CLEAN=$(awk '/ Clearance check passed\.$/ { n = $2 } END { print n }' "$WORK/log")
if [ -n "$FAULT" ] && [ -n "$CLEAN" ] && [ "$CLEAN" -gt "$FAULT" ]; then
  passed "the board's log says \"Clearance check failed.\" for the first run and \"Clearance check passed.\" for the second"
else
  failed "the board's log does not hold the failed clearance check and then a passed one: $(grep -i 'clearance\|design rule' "$WORK/log" | tr '\n' '|')"
fi
"$PROJECTGEN" schematic "$PROJECT" Circuit >/dev/null && passed "the project still holds the schematic beside the board" ||
  failed "the schematic is gone from the project after the board was saved into it"
mouse_away
shoot
mkdir -p "$WORK/keep"
convert "$WORK/routed.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage "$WORK/keep/first_design.png" 2>/dev/null &&
  [ -n "${XVFB_SHOTS:-}" ] && mkdir -p "$XVFB_SHOTS" && cp "$WORK/keep/first_design.png" "$XVFB_SHOTS/first_design.png"
step_end

step_begin "move the board"
# After the save the designer moves the whole board and turns a part, the
# view centred on the board each time (a middle click on its middle) so
# that nothing the mouse goes to lies in the view's panning edge: "Select" and a rectangle
# dragged round the whole board, let go, moved 30 pixels and clicked; then
# R2 picked by a click on its body, turned with "." and put down; "File",
# "Save". Read back, every track, the via, every corner of the plane and
# R1 and C1 are shifted by one offset; R2 is turned a quarter, near its
# shifted place.
# The plane's copper shows where the board is: the top left corner of its
# box in the view (BOARDX BOARDY). find_board moves every pad, corner and
# point found before by the board's move since the last look.
plane_corner() {
  mouse_away
  shoot
  box=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#$PLANE" \
    -fill white -opaque "#$PLANE" -format "%@" info: 2>/dev/null)
  case "$box" in *x*+*+*) ;; *) return 1 ;; esac
  rest=${box#*+}
  BOARDX=$((VX + ${rest%%+*})) BOARDY=$((VY + ${rest#*+}))
}
plane_corner || fail "the plane is not shown before the board is moved"
find_board() {
  WASX=$BOARDX WASY=$BOARDY
  plane_corner || return 1
  dx=$((BOARDX - WASX)) dy=$((BOARDY - WASY))
  R11X=$((R11X + dx)) R12X=$((R12X + dx)) C11X=$((C11X + dx)) C12X=$((C12X + dx)) R21X=$((R21X + dx))
  R22X=$((R22X + dx)) R11Y=$((R11Y + dy)) R12Y=$((R12Y + dy)) C11Y=$((C11Y + dy)) C12Y=$((C12Y + dy))
  R21Y=$((R21Y + dy)) R22Y=$((R22Y + dy))
  PX0=$((R11X - 28)) PY0=$((R11Y - 28)) PX1=$((R22X + 28)) PY1=$((C11Y + 28))
  MIDX=$(((R12X + R21X) / 2))
}
centre_board() {
  focus_frame
  xdotool mousemove $(((PX0 + PX1) / 2)) $(((PY0 + PY1) / 2))
  sleep 0.3  # a hand's pace: the mouse comes to rest before the click
  xdotool click 2
  within 50 board_in_middle || find_board || fail "the plane is not shown after the view was centred on the board"
}
# The board found (find_board follows it as it moves) with its middle
# within 16 pixels of the view's.
board_in_middle() {
  find_board || return 1
  off_x=$(((PX0 + PX1) / 2 - VX - VW / 2)) off_y=$(((PY0 + PY1) / 2 - VY - VH / 2))
  [ "$off_x" -le 16 ] && [ "$off_x" -ge -16 ] && [ "$off_y" -le 16 ] && [ "$off_y" -ge -16 ]
}
centre_board
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/points.0" || fail "the saved board's points could not be read"
select_tool
move_rectangle_selection $((PX0 - 12)) $((PY0 - 12)) $((PX1 + 12)) $((PY1 + 12))
find_board || fail "the plane is not shown after the board was moved"
centre_board
select_tool
click_at $(((R21X + R22X) / 2)) $((R21Y + 7))
# A person's pace between the key and the click, and before the hand goes.
xdotool key period
sleep 0.4
xdotool click 1
sleep 0.5
mouse_away
save_open_board
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/points.1" || fail "the saved board's points could not be read"
# The via's move is the board's.
set -- $(grep '^hole ' "$WORK/points.0") $(grep '^hole ' "$WORK/points.1")
DX=$(($5 - $2)) DY=$(($6 - $3))
R2AT=$(awk '$1 == "placed" && $2 == "R2"' "$WORK/points.1")
awk -v dx="$DX" -v dy="$DY" '
  $1 == "track" { print $1, $2, $3 + dx, $4 + dy, $5 + dx, $6 + dy; next }
  $1 == "hole" { print $1, $2 + dx, $3 + dy; next }
  $1 == "plane" { line = $1 " " $2; for (i = 3; i < NF; i += 2) line = line " " ($i + dx) " " ($(i + 1) + dy); print line; next }
  $1 == "placed" && $2 != "R2" { print $1, $2, $3 + dx, $4 + dy, $5, $6, $7, $8 }' "$WORK/points.0" | sort >"$WORK/expected"
grep -v '^placed R2 ' "$WORK/points.1" | sort >"$WORK/saved"
if [ "$DX$DY" != 00 ] && cmp -s "$WORK/expected" "$WORK/saved"; then
  passed "the board in a rectangle, moved and put down, is saved shifted whole by ($DX, $DY)"
else
  failed "the board in a rectangle, moved and put down, is not saved shifted whole (the via moved by $DX, $DY): $(diff "$WORK/expected" "$WORK/saved" | tr '\n' '|')"
fi
# R2 turned a quarter, within two grid steps (1/20 inch) of its shifted place.
set -- $(awk '$1 == "placed" && $2 == "R2" { print $3, $4 }' "$WORK/points.0") $R2AT
if [ $# -eq 10 ] && [ "$7" = 0 ] && [ "$8" != 0 ] &&
  [ $(($5 - $1 - DX < 0 ? $1 + DX - $5 : $5 - $1 - DX)) -le 3657600 ] &&
  [ $(($6 - $2 - DY < 0 ? $2 + DY - $6 : $6 - $2 - DY)) -le 3657600 ]; then
  passed "R2 picked by its body and turned with \".\" is saved turned a quarter where it was put down ($R2AT)"
else
  failed "R2 picked by its body and turned with \".\" is not saved turned where it was put down ($R2AT)"
fi
step_end

step_begin quit
exit_program
step_end

LATE="$(dirname "$0")/xvfb_designer_day_late.sh"
if [ -f "$LATE" ]; then
  . "$LATE"
  designer_day_late "$PROJECT"
fi

finish_checks
