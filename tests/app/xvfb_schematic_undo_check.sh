#!/bin/sh
# Every Undo the schematic's Edit menu offers is done, on a private X server:
# the README's first schematic (pl3_projectgen firstschematic) opened through
# the explorer, every step saved and listed (pl3_projectgen listing) before
# and after, undone and redone, the Edit menu's Undo and Redo lines read by
# their pixels against the program's own drawing of the text:
#   - the VIN net name picked, "Options", "Change Name", VIN2, Enter, Enter:
#     "Undo Change Net Name", one Backspace gives VIN back, Shift+Backspace
#     VIN2;
#   - R2 picked ("Edit", "Edit", a click on its body), Up, Enter: "Undo Edit
#     Selection"; saved, the program ended, started again and the schematic
#     opened: the Edit menu offers no Undo, and Backspace changes nothing;
#   - R2 moved again and the move undone ("Redo Edit Selection"); the net
#     name taken in a rectangle, Ctrl+C, Escape, Ctrl+V, a click lower: the
#     paste is the step offered ("Undo Edit Selection", Redo grey), undone and
#     redone exactly;
#   - a rectangle round C1's pins, Ctrl+C, Escape, Ctrl+V with the mouse in
#     the view: the view stays where it was and the pointer with it; a click
#     puts the copy down and packages it, which clears the history: the menu
#     offers neither Undo nor Redo; Ctrl+V again and Escape: the design saved
#     is as before that Ctrl+V, and no definition is left that no symbol uses;
#   - F4 at C1's pin 1, where the GND wire ends: C1 is unpackaged (F4 on a
#     packaged symbol), and F4 there again opens the packaging pop-up;
#   - "Schematic", "Copy Page": no Undo offered (the copies are packaged);
#     R2's copy moved on page 2 ("Undo Edit Selection"); "New Page": page 3
#     offers nothing; "Delete Page", Yes: page 2 shown, its move offered and
#     undone exactly.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_undo_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_schematic_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_schematic_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_undo_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
set -- $(layout_point body C1)
C1X=$1 C1Y=$2
set -- $(layout_point part C1)
PIN1X=$1 PIN1Y=$2
set -- $(layout_point body R1)
R1X=$1
set -- $(layout_point body R2)
R2X=$1 R2Y=$2
set -- $(layout_point net VIN)
VINX=$1 VINY=$2

# "Edit", "Edit" and a click on a point: the item there in hand.
pick_at() {
  choose_from_menu 109 Edit e
  click_at "$1" "$2"
}
# R2 picked by its body, Up, Enter.
move_r2_up() {
  pick_at "$R2X" "$R2Y"
  xdotool key Up
  sleep 0.3
  xdotool key Return
  sleep 0.4
  mouse_away
}
# The rows and columns of the view's upper half, the mouse away: what the
# view shows of R1 and R2, to tell whether it moved.
view_top() {
  mouse_away
  shoot
  convert "$WORK/shot.png" -crop "${VW}x$((VH / 3))+$VX+$VY" +repage "$WORK/$1.png"
}

# ---- A net name renamed ----------------------------------------------------------------------
saved_as before_rename
pick_at $((VINX + 13)) $((VINY - 15))
# "Options" (177 pixels in while a selection is in hand), its last line "Change Name".
focus_frame
xdotool mousemove $((X + 177)) $((Y + 9)) click 1
wait_for 150 "the Options menu did not open" menu_shown $((X + 177))
xdotool mousemove $((X + 210)) $((Y + 342))
sleep 0.3
xdotool click 1
find_dialog "^Edit Net Name Text$"
focus_window "$D"
xdotool key ctrl+a
xdotool type VIN2
xdotool key Return
wait_for 50 "\"Edit Net Name Text\" stayed" window_id_gone "$D"
key_over $((VINX + 13)) $((VINY - 15)) Return
sleep 0.4
mouse_away
saved_as renamed
grep -q '^label netname .* VIN2$' "$WORK/renamed" && passed "the net name reads VIN2" ||
  failed "the net name does not read VIN2"
check_menu_line 0 "Undo Change Net Name" "after the rename"
undo_redo "the rename" before_rename renamed

# ---- A move, and the schematic opened again -----------------------------------------------------
saved_as start
move_r2_up
saved_as moved
if same_sorted start moved; then
  failed "R2 did not move"
else
  passed "R2 moved"
fi
check_menu_line 0 "Undo Edit Selection" "after the move"
exit_program
start_program
open_through_explorer "$PROJECT"
mouse_away
check_menu_grey 0 Undo "right after the schematic is opened"
check_menu_grey 1 Redo "right after the schematic is opened"
view_key BackSpace
saved_as opened
same_listing "Backspace right after opening" "$WORK/moved" "$WORK/opened"

# ---- A paste after an Undo ---------------------------------------------------------------------
move_r2_up
view_key BackSpace
check_menu_line 1 "Redo Edit Selection" "after the move undone"
saved_as before_label
# The VIN net name's text stands above its point on the wire; the wire runs
# out of the rectangle and is not taken.
band $((VINX - 12)) $((VINY - 22)) $((VINX + 22)) $((VINY + 5))
key_over "$VINX" $((VINY + 60)) ctrl+c
xdotool key Escape
sleep 0.3
key_over "$VINX" $((VINY + 60)) ctrl+v
set -- $(pointer_at)
glide "$1" "$2" "$1" $(($2 + 30))
xdotool click 1
sleep 0.5
mouse_away
saved_as label_pasted
if [ "$(grep -c '^label netname ' "$WORK/label_pasted")" -eq $(($(grep -c '^label netname ' "$WORK/before_label") + 1)) ]; then
  passed "the paste put down a net name more"
else
  failed "the paste did not put down a net name more:"
  diff "$WORK/before_label" "$WORK/label_pasted"
fi
check_menu_line 0 "Undo Edit Selection" "after the paste"
check_menu_grey 1 Redo "after the paste"
undo_redo "the paste of the net name" before_label label_pasted

# ---- A paste that is packaged; a paste dropped ---------------------------------------------------
view_top before_paste
band $((R1X - 60)) $((PIN1Y - 14)) $((PIN1X + 6 * 1828800 / ZOOM + 8)) $((PIN1Y + 12))
key_over "$C1X" $((C1Y + 30)) ctrl+c
xdotool key Escape
sleep 0.3
key_over "$C1X" $((C1Y + 30)) ctrl+v
sleep 0.5
if [ "$(pointer_at)" = "$C1X $((C1Y + 30))" ]; then
  passed "Ctrl+V left the pointer where it was"
else
  failed "Ctrl+V moved the pointer from $C1X,$((C1Y + 30)) to $(pointer_at)"
fi
set -- $(pointer_at)
glide "$1" "$2" "$1" $(($2 + 45))
xdotool click 1
sleep 0.5
view_top after_paste
if [ "$(compare -metric AE "$WORK/before_paste.png" "$WORK/after_paste.png" null: 2>&1)" = 0 ]; then
  passed "the view did not move with the paste"
else
  failed "the view moved with the paste"
fi
saved_as packaged_paste
[ "$(awk '$1 == "symbol"' "$WORK/packaged_paste" | wc -l)" -eq 4 ] && passed "the paste put down a fourth symbol" ||
  failed "the paste did not put down a fourth symbol"
check_menu_grey 0 Undo "after a paste that was packaged"
check_menu_grey 1 Redo "after a paste that was packaged"
key_over "$C1X" $((C1Y + 30)) ctrl+v
sleep 0.5
xdotool key Escape
sleep 0.4
mouse_away
saved_as dropped
same_listing "a paste dropped with Escape" "$WORK/packaged_paste" "$WORK/dropped"
if awk '$1 == "definition" && $4 == 0 { found = 1 } END { exit !found }' "$WORK/dropped"; then
  failed "a definition no symbol uses is saved: $(awk '$1 == "definition"' "$WORK/dropped" | tr '\n' ';')"
else
  passed "every definition saved is used"
fi

# ---- F4 where a wire ends on a pin ---------------------------------------------------------------
key_over "$PIN1X" "$PIN1Y" F4
sleep 0.6
mouse_away
saved_as unpackaged
if awk -v x="$(awk '$1 == "symbol" && $2 == "C1" { print $5 }' "$WORK/renamed")" \
  '$1 == "symbol" && $2 == "-" && $5 == x { found = 1 } END { exit !found }' "$WORK/unpackaged"; then
  passed "F4 at C1's pin 1, where the GND wire ends, unpackaged C1"
else
  failed "F4 at C1's pin 1, where the GND wire ends, did not unpackage C1"
fi
PICKX=$PIN1X PICKY=$PIN1Y
key_over "$PIN1X" "$PIN1Y" F4
if within 50 pick_menu_shown; then
  passed "F4 there again opened the packaging pop-up"
  xdotool key Escape
  within 50 pick_menu_gone || xdotool key Escape
else
  failed "F4 at C1's pin 1 opened no pop-up"
fi

# ---- Pages ---------------------------------------------------------------------------------------
# "Schematic" (158 pixels in): its lines New Page (1), Copy Page (2), Delete Page (3).
menu_line 158 2
mouse_away
saved_as page_copied
check_menu_grey 0 Undo "after Copy Page"
move_r2_up
saved_as page2_moved
check_menu_line 0 "Undo Edit Selection" "after a move on page 2"
menu_line 158 1
mouse_away
check_menu_grey 0 Undo "on the new page 3"
menu_line 158 3
wait_for 100 "Delete Page asked nothing" window_named "^Pelmora3$"
answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return
mouse_away
saved_as page3_deleted
same_listing "New Page and Delete Page" "$WORK/page2_moved" "$WORK/page3_deleted"
check_menu_line 0 "Undo Edit Selection" "page 2 shown again"
undo_redo "the move on page 2" page_copied page2_moved
finish_checks
