#!/bin/sh
# The symbol type commands of a new schematic symbol as a designer uses them,
# checked on a private X server by the pixels of screenshots. The "Insert"
# menu shows the type: eleven items for an electrical component, nine for a
# special function symbol, seven for a net name graphic. With the keys
# through xdotool, "Symbol", "Net Name Graphic" shortens it to seven;
# "Electrical component" then leaves it so (only a special function symbol
# turns back into a component); "Special function symbol" gives nine, and
# "Electrical component" after it eleven again.
#   usage: xvfb_symbol_type_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_symbol_type_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_symbol_type_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The menu bar of a symbol window: "Symbol" at about 150 pixels from the
# frame's left edge, "Insert" at about 197.
SYMBOL_AT=$((X + 150))
INSERT_AT=$((X + 197))

# MENU_H: the height in pixels of the open "Insert" menu, the rows of its
# face in a strip of it right of the item texts, down from the top of the
# black view (the tab strip above the view is face-coloured with or without
# the menu).
insert_height() {
  focus_frame
  xdotool key alt+i
  wait_for 150 "the Insert menu did not open" menu_shown "$INSERT_AT"
  shoot
  face=$(count_colour $((INSERT_AT + 100)) $((Y + 46)) 10 360 F0F0F0)
  xdotool key Escape
  MENU_H=$((${face:-0} / 10))
}

# "Symbol" and its item N (1 Information, 2 Special function symbol, 3 Net
# Name Graphic, 4 Electrical component).
choose_type() {
  focus_frame
  xdotool key alt+s
  wait_for 150 "the Symbol menu did not open" menu_shown "$SYMBOL_AT"
  [ "$1" -gt 1 ] && xdotool key --repeat $(($1 - 1)) --delay 50 Down
  xdotool key Return
}

start_xvfb
start_program
new_item m "Create New Schematic Symbol"

insert_height
COMPONENT=$MENU_H
choose_type 3
insert_height
NET_NAME=$MENU_H
choose_type 4
insert_height
STAYED=$MENU_H
choose_type 2
insert_height
SPECIAL=$MENU_H
choose_type 4
insert_height
BACK=$MENU_H
echo "Insert menu heights: component $COMPONENT, net name graphic $NET_NAME, then Electrical component" \
  "$STAYED, special function $SPECIAL, then Electrical component $BACK"

# An item is about 19 pixels high; two pixels either way are the same menu.
same() { [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]; }
[ "$NET_NAME" -lt $((COMPONENT - 3 * 15)) ] && passed "Net Name Graphic takes four items off the Insert menu" ||
  failed "Net Name Graphic did not shorten the Insert menu ($COMPONENT, $NET_NAME)"
same "$STAYED" "$NET_NAME" && passed "Electrical component leaves a net name graphic one" ||
  failed "Electrical component changed a net name graphic ($NET_NAME, $STAYED)"
[ "$SPECIAL" -gt $((NET_NAME + 15)) ] && [ "$SPECIAL" -lt $((COMPONENT - 15)) ] &&
  passed "Special function symbol gives its own Insert menu" ||
  failed "Special function symbol did not give a menu between the two ($NET_NAME, $SPECIAL, $COMPONENT)"
same "$BACK" "$COMPONENT" && passed "Electrical component turns a special function symbol back" ||
  failed "Electrical component did not turn the special function symbol back ($COMPONENT, $BACK)"
end_by_sigterm "with the unsaved symbol open"
finish_checks
