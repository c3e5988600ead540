#!/bin/sh
# Activate Linked Editor on a private X server. pl3_projectgen writes a
# project whose board "Main" carries a "linkfile" naming the schematic "Amp"
# (and the schematic one naming the board), and whose board "Stray" is linked
# to "\Gone", which the project does not hold. The user's key bindings give
# the command Ctrl+` (its own key, Ctrl and the key code 0xDF, is on no key
# of the keyboard here). The board opened through the explorer; the key
# opens the schematic and brings it to the front (the menu bar turns to the
# schematic's), pressed in the schematic it brings the board forward, and
# pressed again the schematic (no second window: File, Close of it leaves
# the board in front). On "Stray" the key shows a box and nothing opens.
#   usage: xvfb_linked_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_linked_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_linked_editor_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_linked_editor_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT=$WORK/Linked.p3p
{
  "$PROJECTGEN" write "$WORK/a.p3p" Main &&
    "$PROJECTGEN" pinswap "$WORK/s.p3p" Amp &&
    "$PROJECTGEN" write "$WORK/b.p3p" Stray &&
    "$PROJECTGEN" merge "$PROJECT" "$WORK/a.p3p" "$WORK/s.p3p" "$WORK/b.p3p" &&
    "$PROJECTGEN" link "$PROJECT" 'Main?pcb' '\Amp' &&
    "$PROJECTGEN" link "$PROJECT" 'Amp?schematic' '\Main' &&
    "$PROJECTGEN" link "$PROJECT" 'Stray?pcb' '\Gone' &&
    "$PROJECTGEN" items "$PROJECT" >"$WORK/items"
} >"$WORK/gen.out" 2>&1 || { cat "$WORK/gen.out"; fail "the linked project could not be written"; }

# A part of the last screenshot kept under a name: keep NAME x y w h.
keep() { convert "$WORK/shot.png" -crop "$4x$5+$2+$3" +repage "$WORK/$1.png" 2>/dev/null; }
# The same part of a new screenshot as a kept one, pixel for pixel: same NAME x y w h.
same() {
  shoot
  keep now "$2" "$3" "$4" "$5"
  [ "$(compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>&1)" = 0 ]
}
menus_are() { same "$1_menus" "$X" "$Y" "$WIDTH" 20; }
menus_differ() { ! same board_menus "$X" "$Y" "$WIDTH" 20; }

# "File", "Open General...", the project in the open dialog and, in the
# explorer, the item of that name and type (its row in the list sorted by
# name) opened with Enter; "document" when a document is maximised:
# open_item NAME TYPE [document].
open_item() {
  row=$(sort -s -f -k2,2 "$WORK/items" | grep -n "^item $1 $2 " | cut -d: -f1)
  [ -n "$row" ] || fail "the project holds no $2 $1"
  open_file_menu "${3:-}"
  xdotool key g
  wait_for 50 "no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$PROJECT"
  xdotool key Return
  wait_for 50 "no explorer" window_named "^Exploring "
  sleep 0.5
  xdotool key --repeat "$row" --delay 100 Down
  sleep 0.3
  xdotool key Return
  wait_for 100 "the explorer stayed" explorer_gone
  wait_for 100 "no board window after the explorer" view_shown
  sleep 0.5
}
# The key, pressed with the mouse over the document in front.
press_link_key() {
  focus_frame
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key ctrl+grave
}

start_xvfb
mkdir -p "$XDG_CONFIG_HOME/pelmora3"
KEYS=$XDG_CONFIG_HOME/pelmora3/accelerators.txt
printf 'tools.activatelinkededitor=0x0011,0x00c0\n' >"$KEYS"
start_program
# The program read the file and wrote it back whole, the binding kept.
[ "$(wc -l <"$KEYS")" -gt 100 ] || fail "the program did not take the key bindings of $KEYS"
grep -q '^tools.activatelinkededitor=0x0011,0x00c0$' "$KEYS" || fail "the program dropped the binding of $KEYS"

# A first start's box that came up late is answered before the File menu.
answer_first_start_box
focus_frame
open_item Main pcb
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shoot
keep board_menus "$X" "$Y" "$WIDTH" 20
passed "the board Main opened from the explorer"

press_link_key
if poll_for 150 menus_differ; then
  keep schematic_menus "$X" "$Y" "$WIDTH" 20
  passed "the key opened the linked schematic in front (the menu bar turned to another document's)"
else
  fail "the key left the board in front: the linked schematic did not open"
fi
cp "$WORK/shot.png" "$WORK/schematic.png"

press_link_key
poll_for 150 menus_are board && passed "the key in the schematic brought its board forward" ||
  failed "the key in the schematic left the schematic in front"
press_link_key
poll_for 150 menus_are schematic && passed "the key in the board brought the open schematic forward" ||
  failed "the key in the board did not bring the schematic forward"

# File, Close of the schematic: the board is what stays, no second schematic.
open_file_menu document
xdotool key c
poll_for 150 menus_are board && passed "with the schematic closed the board is in front: it was opened once" ||
  failed "closing the schematic did not leave the board in front"

# A link to an item the project does not hold: a box, and nothing opens.
open_item Stray pcb document
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
press_link_key
if poll_for 150 window_named "^Pelmora3$"; then
  passed "the link to a missing schematic is told in a box"
  sleep 0.5
  shoot
  cp "$WORK/shot.png" "$WORK/box.png"
  press_enter_in "^Pelmora3$"
else
  failed "no box for the link to a missing schematic"
fi
poll_for 50 menus_are board && passed "the board Stray stays in front" || failed "another document came to the front"
cp "$WORK/box.png" "$WORK/shot.png" 2>/dev/null
finish_checks
