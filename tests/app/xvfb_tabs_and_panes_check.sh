#!/bin/sh
# The document tabs and the road to the panes, as a newcomer takes them on a
# private X server. A new board and a new schematic each get a tab above the
# documents; a click on a tab brings its document to the front (the menu bar
# turns to that document's menus, the tab is drawn current). The "Find" bar,
# floating at a first start, is dragged by its caption onto the frame's left
# edge and docks there: the panes move right and the bar stands in the new
# strip. "Info" is closed by its close button; a right click on the strip
# below the bar opens the bars-and-panes menu, whose "Windows" submenu brings
# "Info" back and shows the "Spice Console", both floating. After File, Exit
# and a restart the bar is docked, both panes float where they were, the
# column "Info" left is still the others', the submenu checks the panes that
# are shown, and it shows "Tools", which no layout has placed.
#   usage: xvfb_tabs_and_panes_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_tabs_and_panes_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_tabs_and_panes_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# A part of the last screenshot kept under a name: keep NAME x y w h.
keep() { convert "$WORK/shot.png" -crop "$4x$5+$2+$3" +repage "$WORK/$1.png" 2>/dev/null; }
# The same part of the last screenshot as a kept one, pixel for pixel: same NAME x y w h.
same() {
  keep now "$2" "$3" "$4" "$5"
  [ "$(compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>&1)" = 0 ]
}

# File, New and the kind's key, over a document maximised ("document") or none.
new_document() {
  open_file_menu "${2:-}"
  xdotool key n
  sleep 0.3
  xdotool key "$1"
  sleep 1
  if window_named "^Create New PCB$"; then
    xdotool key Return
    wait_for 50 "the Create New PCB dialog stayed" no_window_named "^Create New PCB$"
  fi
  sleep 1
}

# The rows of the "Windows" submenu opened at a right click at x y, its
# first row highlighted (in the menus' highlight colour): sets ROW_X, ROW_Y,
# ROW_W, ROW_H from the highlight.
open_windows_submenu() {
  xdotool mousemove "$1" "$2" click 3
  sleep 0.8
  xdotool key Up Right
  sleep 0.6
  shoot
  # The parent menu's "Windows" stays highlighted at the left.
  set -- $(convert "$WORK/shot.png" -fill black +opaque "#0078D7" -fill white -opaque "#0078D7" \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /255,255,255|gray\(255\)|white/ {
           split($2, g, /[x+]/); if (g[1] > 50 && g[3] > x) { x = g[3]; row = g[1] " " g[2] " " g[3] " " g[4] } }
         END { print row }')
  ROW_W=${1:-0} ROW_H=${2:-0} ROW_X=${3:-0} ROW_Y=${4:-0}
}
# Pixels of the check mark in the submenu's row (any but the menu's face): check_ink ROW.
# (The mark is pure black, which count_other leaves out.)
check_ink() {
  convert "$WORK/shot.png" -crop "16x$((ROW_H - 4))+$((ROW_X + 2))+$((ROW_Y + $1 * ROW_H + 2))" +repage \
    -fill "#FF0000" -opaque "#F0F0F0" -fill white +opaque "#FF0000" -fill black -opaque "#FF0000" \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The screen rectangle of the window of that title: "x y width height".
place_of() {
  xdotool getwindowgeometry --shell "$(xdotool search --name "^$1\$" | head -n 1)" |
    awk -F= '$1 == "X" { x = $2 } $1 == "Y" { y = $2 } $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 }
             END { print x, y, w, h }'
}

start_xvfb
start_program
# The frame's client area starts below its 20-pixel menu bar; the documents'
# area (the MDI client) of the default arrangement at 200..508 across it,
# its tab bar 2..24 below its top.
CY=$((Y + 20))
DOCS=$((X + 200))

# ---- Tabs ----------------------------------------------------------------------------------
new_document p
shoot
keep board_menus "$X" "$Y" "$WIDTH" 20
new_document s document
shoot
keep schematic_menus "$X" "$Y" "$WIDTH" 20
keep schematic_tabs "$DOCS" $((CY + 2)) 300 22
same board_menus "$X" "$Y" "$WIDTH" 20 && fail "the schematic shows the board's menus"
# A click on the tab at x along the tab bar of the document named (board or
# schematic): the menu bar turns to that document's, and the tab bar is
# drawn as it was with the schematic current, or otherwise for the board.
click_tab() {
  xdotool mousemove $((DOCS + $1)) $((CY + 14)) click 1
  sleep 0.8
  shoot
  same "$2_menus" "$X" "$Y" "$WIDTH" 20 && passed "a click on the $2's tab brings it to the front" ||
    failed "a click on the $2's tab left the other document in front"
  if same schematic_tabs "$DOCS" $((CY + 2)) 300 22; then drawn=schematic; else drawn=board; fi
  [ "$drawn" = "$2" ] && passed "the $2's tab is drawn current" || failed "the tab bar does not show the $2's tab current"
}
# "New PCB" is the first tab from 5 pixels in; "New Schematic" starts some
# 60 pixels further.
click_tab 20 board
click_tab 110 schematic

# ---- A bar docked on the left edge -----------------------------------------------------
window_named "^Find$" || fail "no floating \"Find\" bar at the first start"
shoot
[ "$(pixel_colour $((X + 10)) $((CY + 300)))" = FFFFFF ] || fail "the Workspace pane does not start at the frame's left edge"
dock_find_bar_left
sleep 0.5
shoot
# The strip is 24 pixels wide: the Workspace pane now starts right of it.
bar_docked() {
  [ "$(pixel_colour $((X + 10)) $((CY + 300)))" != FFFFFF ] && [ "$(pixel_colour $((X + 30)) $((CY + 300)))" = FFFFFF ] &&
    [ "$(count_other $((X + 1)) $((CY + 92)) 22 80 F0F0F0 F2F2F2)" -gt 30 ]
}
bar_docked && passed "\"Find\" docked in a strip along the left edge, the panes moved right of it" ||
  failed "no \"Find\" bar in a strip at the left edge ($(pixel_colour $((X + 10)) $((CY + 300))) at the edge)"

# ---- Info closed, brought back with the Spice Console ---------------------------------
keep info_caption $((X + 515)) $((CY + 4)) 100 14
# Info's close button, 11 pixels in from the frame's right edge.
xdotool mousemove $((X + 757)) $((CY + 11)) click 1
sleep 0.6
shoot
same info_caption $((X + 515)) $((CY + 4)) 100 14 && failed "Info stayed after its close button" ||
  passed "Info's close button gave its place to the panes below it"
keep column_caption $((X + 515)) $((CY + 4)) 100 14
# "Info" is the seventh pane, the "Spice Console" the eighth.
choose_from_pane_menu "$STRIP_X" "$STRIP_Y" Down Down Down Down Down Down Return
wait_for 50 "the Windows menu did not bring Info back" window_named "^Info$"
passed "the strip's menu, Windows, Info brings the closed pane back floating"
choose_from_pane_menu "$STRIP_X" "$STRIP_Y" Down Down Down Down Down Down Down Return
wait_for 50 "the Windows menu did not show the Spice Console" window_named "^Spice Console$"
sleep 0.5
shoot
INFO=$(place_of Info)
SPICE=$(place_of "Spice Console")
echo "Info: $INFO; Spice Console: $SPICE"
set -- $SPICE
# The console's banner and prompt, dark on white, inside its frame.
ink=$(count_other $(($1 + 6)) $(($2 + 26)) $(($3 - 12)) $(($4 - 34)) FFFFFF F0F0F0)
[ "${ink:-0}" -gt 50 ] && passed "the Spice Console floats and shows its prompt ($ink pixels of text)" ||
  failed "the Spice Console shows no text ($ink pixels)"
cp "$WORK/shot.png" "$WORK/panes.png"
# Below the frame, out of the way of the right column's caption, which the
# console reaches over at the size its text fits and the restart compares.
xdotool windowmove "$(xdotool search --name "^Spice Console$" | head -n 1)" 484 618
moved_aside() { [ "$(place_of "Spice Console" | cut -d' ' -f1-2)" = "484 618" ]; }
wait_for 50 "the Spice Console did not move below the frame" moved_aside
SPICE=$(place_of "Spice Console")
# Info came back where it stood docked, over that caption: it goes aside too.
xdotool windowmove "$(xdotool search --name "^Info$" | head -n 1)" 300 570
info_aside() { [ "$(place_of Info | cut -d' ' -f1-2)" = "300 570" ]; }
wait_for 50 "Info did not move aside" info_aside
INFO=$(place_of Info)

exit_without_saving

# ---- After a restart -------------------------------------------------------------------
start_program
sleep 0.5
shoot
no_window_named "^Find$" && bar_docked && passed "after the restart \"Find\" is docked at the left edge" ||
  failed "after the restart \"Find\" is not docked at the left edge"
for pane in Info "Spice Console"; do
  if window_named "^$pane\$"; then
    now=$(place_of "$pane")
    [ "$pane" = Info ] && was=$INFO || was=$SPICE
    [ "$now" = "$was" ] && passed "after the restart $pane floats where it was" ||
      failed "after the restart $pane floats elsewhere ($now, was $was)"
  else
    failed "after the restart $pane does not float"
  fi
done
same column_caption $((X + 515)) $((CY + 4)) 100 14 && passed "after the restart Info's old place is still the other panes'" ||
  failed "after the restart the right column's caption changed"
open_windows_submenu "$STRIP_X" "$STRIP_Y"
echo "the submenu's first row: ${ROW_W}x$ROW_H at $ROW_X,$ROW_Y"
[ "$ROW_H" -gt 10 ] || fail "no highlighted first row in the Windows submenu"
checks="$(check_ink 1) $(check_ink 6) $(check_ink 7) $(check_ink 8)"
set -- $checks
[ "$1" -gt 5 ] && [ "$2" -gt 5 ] && [ "$3" -gt 5 ] && [ "$4" -lt 3 ] &&
  passed "the Windows submenu checks System Console, Info and Spice Console, not Tools" ||
  failed "the Windows submenu's check marks are wrong ($checks pixels marked in the rows of System Console, Info, Spice Console and Tools)"
# Tools, the last row, hidden in the layout read back: the menu shows it.
xdotool key --repeat 8 --delay 50 Down
xdotool key Return
poll_for 50 window_named "^Tools$" && passed "after the restart the hidden Tools pane is shown from the menu" ||
  failed "after the restart the menu did not show the hidden Tools pane"
cp "$WORK/panes.png" "$WORK/shot.png"
open_file_menu
xdotool key x
wait_for_exit
finish_checks
