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
# The board's "PCB" menu names the key of its grey "Open Linked Schematic":
# "Ctrl+`", kept as drawn.
# Then the program starts again without the user's bindings, on a UK layout
# (setxkbmap on the private server): the command's own key, Ctrl and 0xDF,
# is Ctrl with the key left of 1 there. The menu names it as it named the
# user's key, and the key opens the schematic and brings the board back. The
# layout changed to US while the program runs leaves the menu naming the
# code 0xDF by its own character (no key of that layout gives it), not as
# the UK key; back on the UK layout the menu names it again and the key
# works again.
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

# The board's "PCB" menu (the bar's fourth item), opened by a click and
# closed again; its items are cut from the screenshot taken while it is open
# (the texts and the key column, all inside the menu).
PCB_MENU_AT=144
pcb_menu_open() {
  focus_frame
  xdotool mousemove $((X + PCB_MENU_AT)) $((Y + 9)) click 1
  poll_for 100 menu_shown $((X + PCB_MENU_AT - 8)) || return 1
  # The menu's texts drawn whole: the menu stands still.
  shoot
  within 30 region_still $((X + PCB_MENU_AT - 8)) $((Y + 20)) 800 200
}
pcb_menu_close() {
  xdotool key Escape
  sleep 0.2  # a person's pace between the two keys
  xdotool key Escape
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  poll_for 50 menu_gone $((X + PCB_MENU_AT - 8)) || echo "note: the PCB menu stayed after Escape"
}
# The key text of the PCB menu's "Open Linked Schematic" (its sixth item),
# drawn right-aligned against the menu's right edge: the menu opened, its
# right edge found on the blank top of its first row (the first pixel right
# of the texts that is not the menu's face), the key's area cut from the
# screenshot and kept under NAME, the menu closed: keep_linked_key NAME.
keep_linked_key() {
  pcb_menu_open || return 1
  edge=$(convert "$WORK/shot.png" -crop "600x1+$((X + 300))+$((Y + 24))" +repage txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 && !/#F0F0F0/ { print $1; exit }')
  pcb_menu_close
  [ -n "$edge" ] || return 1
  keep "$1" $((X + 300 + edge - 90)) $((Y + 120)) 88 15
}
# The pixels of a kept area that are not the menu's face.
ink() {
  convert "$WORK/$1.png" -fill white +opaque "#F0F0F0" -fill black -opaque "#F0F0F0" \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
# The key shown as kept under NAME; a key shown, but not as kept under NAME.
linked_key_is() { keep_linked_key now && [ "$(compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>&1)" = 0 ]; }
linked_key_other_than() {
  keep_linked_key now && [ "$(ink now)" -gt 20 ] &&
    [ "$(compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>&1)" != 0 ]
}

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

# The key pressed, and the document whose menu bar should then be in front:
# key_brings board|schematic PASSED-TEXT FAILED-TEXT.
key_brings() {
  press_link_key
  poll_for 150 menus_are "$1" && passed "$2" || failed "$3"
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
# The user's Ctrl+` as the menu names it, the reference for the key's name.
keep_linked_key named_key || fail "the PCB menu did not open"
[ "$(ink named_key)" -gt 20 ] || fail "the PCB menu names no key for \"Open Linked Schematic\" bound to Ctrl+\`"

press_link_key
if poll_for 150 menus_differ; then
  keep schematic_menus "$X" "$Y" "$WIDTH" 20
  passed "the key opened the linked schematic in front (the menu bar turned to another document's)"
else
  fail "the key left the board in front: the linked schematic did not open"
fi
cp "$WORK/shot.png" "$WORK/schematic.png"

key_brings board "the key in the schematic brought its board forward" \
  "the key in the schematic left the schematic in front"
key_brings schematic "the key in the board brought the open schematic forward" \
  "the key in the board did not bring the schematic forward"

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
  answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || failed "the box for the link to a missing schematic stayed after Enter"
else
  failed "no box for the link to a missing schematic"
fi
poll_for 50 menus_are board && passed "the board Stray stays in front" || failed "another document came to the front"
cp "$WORK/box.png" "$WORK/shot.png" 2>/dev/null

# ---- The command's own key on a UK layout ----
exit_program
rm -f "$KEYS"
if ! command -v setxkbmap >/dev/null 2>&1; then
  echo "skipped: setxkbmap (x11-xkb-utils) is not installed: no check of the key on a UK layout"
  finish_checks
fi
setxkbmap -layout gb || fail "setxkbmap could not give the private server a UK layout"
start_program
answer_first_start_box
focus_frame
open_item Main pcb
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
poll_for 50 menus_are board || fail "the board Main did not come to the front after the new start"
if within 100 linked_key_is named_key; then
  passed "on a UK layout the PCB menu names the command's own key as it named the user's Ctrl+\`"
else
  failed "on a UK layout the PCB menu does not name the command's own key as \"Ctrl+\`\""
fi
key_brings schematic "Ctrl and the key left of 1 opened the linked schematic in front" \
  "Ctrl and the key left of 1 left the board in front"
key_brings board "the same key in the schematic brought the board forward" \
  "the same key in the schematic left the schematic in front"

setxkbmap -layout us || fail "setxkbmap could not give the private server a US layout"
within 100 linked_key_other_than named_key &&
  passed "the layout changed to US while the program runs: the menu names the code by its own character" ||
  failed "after the change to a US layout the menu still names the UK key, or names none"
setxkbmap -layout gb || fail "setxkbmap could not give the private server a UK layout again"
within 100 linked_key_is named_key && passed "back on the UK layout the menu names the key again" ||
  failed "back on the UK layout the menu does not name the key"
key_brings schematic "back on the UK layout the key opens the schematic again" \
  "back on the UK layout the key does nothing"
finish_checks
