#!/bin/sh
# The designators and the attributes of the parts of the README's first
# board (pl3_projectgen firstdesign: R1, R2 and C1 over a GND plane, each
# designator drawn over the middle of its part's body, zoom level 7, the
# netlist's components with their names and values) on a private X server,
# checked by the pixels of screenshots and by the saved board listed
# (pl3_projectgen listing, and netlist for its netlist and fixed symbols)
# before and after each step:
#   - "Edit", "Edit" and a click on R1's letters: a menu of the designator
#     and the part; its first line takes the designator, which follows the
#     mouse (its ghost at the mouse, nothing left at its place) and a click
#     puts it down; saved, R1's designator alone moved; Undo puts it back
#     and Redo moves it again, each drawn and saved so;
#   - a press on R2's letters with no tool armed offers the same menu (the
#     part is not taken unasked); Escape leaves the board as it was, and
#     the menu's first line chosen after another press takes the
#     designator, which a click puts down; saved, R2's designator alone
#     moved;
#   - F7 over C1's body opens "Edit Symbol Attributes - C1"; a new
#     attribute VALUE of 220n, OK: the netlist's component C1 takes the
#     value, the others keep theirs;
#   - "Symbols", "Edit Symbol Attributes..." and a click on R2 open the same
#     dialog (Cancel changes nothing); "Symbols", "Fix Closest Symbol" and a
#     click on R2's body fix R2, as F7 does not on a board;
#   - saved, closed and opened again: the designators where they were put.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_board_designator_check.png in OUTPUT_DIR;
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_board_designator_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_board_designator_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_board_designator_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000      # the board's grid, 1 mm
LETTERS=7F7F7F  # the designators' silkscreen letters over the plane
GHOST=FFFFFF    # a designator in hand is drawn white over the plane

ITEM=Main
open_first_design
mouse_off_view
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"

netlist() { "$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$1" || fail "the saved board's netlist could not be read"; }
listed "$WORK/sorted.0"
netlist "$WORK/netlist.0"
cat "$WORK/netlist.0"
# A designator's point in a listing: designator_point FILE DESIGNATOR -> "x y" (world).
designator_point() { awk -v d="$2" '$1 == "text" && $2 == d && $3 == "designator" { print $4, $5 }' "$1"; }
# The screen box of a designator's letters about its point: letters FILE DESIGNATOR.
letters() {
  set -- $(designator_point "$1" "$2")
  echo $(($(sx "$1") - 9)) $(($(sy "$2") - 7)) 18 14
}
ink() { count_colour "$1" "$2" "$3" "$4" "$LETTERS"; }
# A pixel of the letters in the box, the one nearest its middle: stroke X Y W H.
stroke() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage txt:- 2>/dev/null |
    awk -v x0="$1" -v y0="$2" -v w="$3" -v h="$4" -v c="#$LETTERS" '
      $3 == c { split($1, p, /[,:]/); x = p[1] + 0; y = p[2] + 0; d = (x - w / 2) ^ 2 + (y - h / 2) ^ 2
                if (best == "" || d < best) { best = d; bx = x; by = y } }
      END { if (best != "") print x0 + bx, y0 + by }'
}
drawn_at() { shoot; [ "$(ink "$1" "$2" "$3" "$4")" -gt 8 ]; }
gone_from() { shoot; [ "$(ink "$1" "$2" "$3" "$4")" -eq 0 ]; }
# The designator in hand at the mouse (HANDX HANDY), none left at its place.
in_hand_at_mouse() {
  shoot
  [ "$(ink "$1" "$2" "$3" "$4")" -eq 0 ] &&
    [ "$(count_colour $((HANDX - 12)) $((HANDY - 9)) 24 18 "$GHOST")" -gt 5 ]
}
moved_alone() {
  what=$1 from=$2 to=$3 who=$4 wantx=$5 wanty=$6
  if [ "$(grep -v "^text $who designator " "$from")" != "$(grep -v "^text $who designator " "$to")" ]; then
    failed "$what: the saved board changed beyond $who's designator:"
    diff "$from" "$to"
    return
  fi
  set -- $(designator_point "$from" "$who") $(designator_point "$to" "$who")
  dx=$(($3 - $1)) dy=$(($4 - $2))
  echo "$what: $who's designator saved at $3,$4, moved $dx,$dy"
  ex=$((dx - wantx)) ey=$((dy - wanty))
  if [ "${ex#-}" -le $((2 * MM)) ] && [ "${ey#-}" -le $((2 * MM)) ] && [ "$dx" -ne 0 -o "$dy" -ne 0 ]; then
    passed "$what: the saved board holds $who's designator moved where it was put down, nothing else changed"
  else
    failed "$what: $who's designator moved $dx,$dy, not about $wantx,$wanty"
  fi
}
# The designator in hand carried by DX DY in small steps and put down with a
# click: carry_and_put FROM-BOX DX DY (HANDX HANDY the mouse's end).
carry_and_put() {
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/') "$@"
  for k in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + $7 * k / 6)) $(($2 + $8 * k / 6))
    sleep 0.12  # small moves with pauses, as a hand carries
  done
  HANDX=$(($1 + $7)) HANDY=$(($2 + $8))
  if within 30 in_hand_at_mouse "$3" "$4" "$5" "$6"; then
    passed "the designator in hand follows the mouse, nothing left at its place"
  else
    failed "the designator does not follow the mouse ($(ink "$3" "$4" "$5" "$6") letters at its place, $(count_colour $((HANDX - 12)) $((HANDY - 9)) 24 18 "$GHOST") ghost pixels at the mouse)"
  fi
  xdotool click 1
  sleep 0.3
  mouse_off_view
}
# The pick menu's first line ("Designator - Top Silkscreen") under the click at PICKX PICKY.
choose_first_line() {
  xdotool mousemove $((PICKX + 40)) $((PICKY + 12))
  sleep 0.3  # a hand's pace: the line lights under the mouse, then the click
  xdotool click 1
  wait_for 50 "the pick menu stayed after its line was chosen" pick_menu_gone
}

# ---- 12: R1's designator chosen from the pick menu, carried, put down ---------------
OLD=$(letters "$WORK/sorted.0" R1)
[ "$(ink $OLD)" -gt 8 ] || fail "R1's designator is not shown over R1 ($OLD)"
set -- $(stroke $OLD)
choose_from_menu 110 Edit e
PICKX=$1 PICKY=$2
click_at "$1" "$2"
if within 30 pick_menu_shown; then
  passed "a click on R1's letters offers a choice menu"
  choose_first_line
  carry_and_put $OLD -30 10
else
  failed "a click on R1's letters offered no choice menu"
fi
save_open_board
listed "$WORK/sorted.1"
# It moved as far as the hand did from the click that took it.
moved_alone "R1's designator carried" "$WORK/sorted.0" "$WORK/sorted.1" R1 $(((HANDX - PICKX) * ZOOM)) \
  $(((HANDY - PICKY) * ZOOM))
NEW=$(letters "$WORK/sorted.1" R1)
within 30 drawn_at $NEW && gone_from $OLD && passed "R1's designator is drawn where it was put down" ||
  failed "R1's designator is not drawn where it was put down ($(ink $NEW) letters there, $(ink $OLD) at its old place)"
view_key BackSpace
within 30 drawn_at $OLD && gone_from $NEW && passed "Undo draws R1's designator back at its place" ||
  failed "Undo did not bring R1's designator back ($(ink $OLD) letters at its place, $(ink $NEW) where it was put)"
save_open_board
listed "$WORK/sorted.u"
same_listing "Undo of the designator's move" "$WORK/sorted.0" "$WORK/sorted.u"
view_key shift+BackSpace
within 30 drawn_at $NEW && gone_from $OLD && passed "Redo draws R1's designator where it was put down again" ||
  failed "Redo did not move R1's designator again ($(ink $NEW) letters where it was put, $(ink $OLD) at its place)"
save_open_board
listed "$WORK/sorted.r"
same_listing "Redo of the designator's move" "$WORK/sorted.1" "$WORK/sorted.r"

# ---- 12: a press on R2's letters offers the menu; Escape; then the designator --------
OLD=$(letters "$WORK/sorted.1" R2)
shoot
set -- $(stroke $OLD)
PICKX=$1 PICKY=$2
focus_frame
xdotool mousemove "$1" "$2"
sleep 0.3  # a hand's pace: the mouse rests on the letters before the press
mark_screen
xdotool mousedown 1
if within 30 pick_menu_shown; then
  passed "a press on R2's letters offers the choice menu, not the part"
else
  failed "a press on R2's letters offered no choice menu"
fi
xdotool mouseup 1
xdotool key Escape
wait_for 50 "Escape left the pick menu open" pick_menu_gone
mouse_off_view
within 30 drawn_at $OLD && passed "Escape from the menu leaves R2's designator where it was" ||
  failed "Escape from the menu did not leave R2's designator in place ($(ink $OLD) letters)"
focus_frame
xdotool mousemove "$PICKX" "$PICKY"
sleep 0.3  # a hand's pace before the second press
xdotool mousedown 1
within 30 pick_menu_shown || failed "the second press on R2's letters offered no choice menu"
xdotool mouseup 1
choose_first_line
carry_and_put $OLD -25 20
save_open_board
listed "$WORK/sorted.2"
moved_alone "R2's designator taken by a press" "$WORK/sorted.1" "$WORK/sorted.2" R2 $(((HANDX - PICKX) * ZOOM)) \
  $(((HANDY - PICKY) * ZOOM))

# ---- 125.5: F7 over C1's body, a new attribute VALUE --------------------------------
set -- $(awk '$1 == "part" && $2 == "C1" { print $3, $4 }' "$WORK/layout")
C1X=$(($(sx "$1") - 9)) C1Y=$(sy "$2")
focus_frame
mouse_seen_at "$C1X" "$C1Y"
xdotool key F7
find_dialog "^Edit Symbol Attributes - C1$"
passed "F7 over C1's body opened \"Edit Symbol Attributes - C1\""
add_attribute_and_close "^Edit Symbol Attributes - C1$" VALUE 220n
save_open_board
netlist "$WORK/netlist.1"
cat "$WORK/netlist.1"
if grep "^component C1 " "$WORK/netlist.1" | grep -q " VALUE=220n" &&
  grep "^component C1 " "$WORK/netlist.1" | grep -q " NAME=CAP" &&
  [ "$(grep -v '^component C1 \|^attributes C1 ' "$WORK/netlist.0")" = \
    "$(grep -v '^component C1 \|^attributes C1 ' "$WORK/netlist.1")" ]; then
  passed "the netlist's C1 took the value its symbol's attributes were given, the others kept theirs"
else
  failed "the netlist does not carry C1's new value alone"
fi

# ---- 125.5: the Symbols menu reaches Edit Symbol Attributes and Fix Closest Symbol -----
set -- $(awk '$1 == "part" && $2 == "R2" { print $3, $4 }' "$WORK/layout")
R2X=$(($(sx "$1") - 9)) R2Y=$(sy "$2")
# "Symbols" (the eighth item of a maximised board's bar) and its line N
# (from 0: 6 "Fix Closest Symbol", 8 "Edit Symbol Attributes...").
symbols_menu_line() { menu_line 272 "$1"; }
symbols_menu_line 8
click_at "$R2X" "$R2Y"
find_dialog "^Edit Symbol Attributes - R2$"
passed "\"Symbols\", \"Edit Symbol Attributes...\" and a click on R2 opened its dialog"
focus_window "$D"
xdotool mousemove $((D_X + 370)) $((D_Y + 241)) click 1
wait_for 50 "\"Edit Symbol Attributes\" stayed after Cancel" window_gone "^Edit Symbol Attributes - R2$"
focus_frame
xdotool key Escape
symbols_menu_line 6
click_at "$R2X" "$R2Y"
save_open_board
netlist "$WORK/netlist.2"
grep -q "^fixed R2$" "$WORK/netlist.2" && [ "$(grep -c '^fixed ' "$WORK/netlist.2")" -eq 1 ] &&
  passed "\"Symbols\", \"Fix Closest Symbol\" and a click fixed R2 alone" ||
  failed "\"Fix Closest Symbol\" did not fix R2 alone: $(grep '^fixed ' "$WORK/netlist.2" | tr '\n' ' ')"
[ "$(grep '^component ' "$WORK/netlist.1")" = "$(grep '^component ' "$WORK/netlist.2")" ] &&
  passed "Cancel in \"Edit Symbol Attributes\" changed no attribute" ||
  failed "the netlist's attributes changed after Cancel"

# ---- Saved, closed and opened again ---------------------------------------------------
listed "$WORK/sorted.3"
same_listing "the attributes edited and R2 fixed" "$WORK/sorted.2" "$WORK/sorted.3"
exit_program
reopen_newest
listed "$WORK/sorted.4"
same_listing "the board closed and opened again" "$WORK/sorted.3" "$WORK/sorted.4"
shoot
for part in R1 R2 C1; do
  set -- $(letters "$WORK/sorted.4" "$part")
  [ "$(ink "$@")" -gt 8 ] && passed "opened again, $part's designator is drawn where it was saved" ||
    failed "opened again, $part's designator is not drawn where it was saved ($(ink "$@") letters)"
done
finish_checks
