#!/bin/sh
# Everyday steps on the README's first board (pl3_projectgen firstdesign:
# R1, R2 and C1 over a GND plane, the grid 1 mm) on a private X server, each
# step saved and listed with pl3_projectgen before and after:
#   - C1 taken by its body and carried, then F2: the board is saved as it
#     stood before the move, C1 stays in hand, and a click puts it down
#     where the hand carried it, saved so at the next save.
#   - F7 over C1's body, "New Attribute" VALUE 330n: the grid keeps its one
#     "Value" row (no row added below the rows it had), and OK gives the
#     netlist's C1 the value;
#   - R1's designator moved just below R2's body, then F7
#     pointing there opens R2's attributes, not R1's: a part is met by its
#     body, not by a designator moved away from it.
#   - the via on GND's corner taken by a rectangle, then Ctrl+C: "Copy
#     Selection" asks first (a via is not copied); Cancel, and Escape leaves
#     the board as it was;
#   - the mouse on the VIN track between R1 and R2, then "Tools", "Rip Up
#     Track": that track alone goes (saved so), and Undo brings it back;
#   - "Planes", "Auto Cut Plane", Yes and OK on this board, whose plane has
#     no strip to cut: a box captioned "Autocut" says so, and the board is
#     saved as it was.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_board_everyday_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_board_everyday_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_board_everyday_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_board_everyday_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000 # the board's grid
ITEM=Main
open_first_design
keep_free_bar
xy() { echo "$(sx "$1") $(sy "$2")"; }
listed "$WORK/last.txt"
# The board saved again and listed into NOW: resave.
resave() {
  save_open_board_again
  listed "$WORK/now.txt"
}

# ---- F2 with a part in hand ---------------------------------------------------------------------
set -- $(xy $(listed_part_at "$WORK/last.txt" C1))
if take_here "C1 by its body" "$1" $(($2 + 8)); then
  carry 30 0
  before=$(stat -c %.9Y "$PROJECT")
  xdotool key F2
  written_again() { [ "$(stat -c %.9Y "$PROJECT")" != "$before" ]; }
  if within 100 written_again; then
    listed "$WORK/now.txt"
    same_listing "F2 with C1 in hand saves the board as it stood before the move" "$WORK/last.txt" "$WORK/now.txt"
  else
    failed "F2 with C1 in hand did not save the board"
  fi
  if within 30 held_now; then
    passed "C1 stays in hand through F2"
    xdotool click 1
    within 50 free_now || failed "a click did not put C1 down after F2"
    resave
    set -- $(listed_part_at "$WORK/last.txt" C1) $(listed_part_at "$WORK/now.txt" C1)
    if [ $(($3 - $1)) -gt $((2 * MM)) ] && [ "$4" -eq "$2" ]; then
      passed "C1 put down after F2 is saved where the hand carried it ($1,$2 -> $3,$4)"
    else
      failed "C1 put down after F2 is saved at $3,$4 (was $1,$2)"
    fi
    view_key BackSpace
    resave
    same_listing "Undo of the move put down after F2" "$WORK/last.txt" "$WORK/now.txt"
  else
    failed "F2 with C1 in hand dropped the move"
  fi
fi

# ---- F7, "New Attribute" of a name the part shows ------------------------------------------------
netlist() { "$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$1" || fail "the saved board's netlist could not be read"; }
# The letters in the name column of the attributes dialog's grid (below
# its header, above the buttons), without the grid's faces and lines: a row
# added shows as more of them.
name_ink() {
  shoot
  count_other $((D_X + 16)) $((D_Y + 35)) 150 160 FFFFFF F0F0F0 ABABAB 000000 696969
}
set -- $(xy $(listed_part_at "$WORK/last.txt" C1))
focus_frame
mouse_seen_at $(($1 - 9)) "$2"
xdotool key F7
find_dialog "^Edit Symbol Attributes - C1$"
ATTRIBUTES=$D ATX=$D_X ATY=$D_Y
BEFORE_ROWS=$(name_ink)
xdotool mousemove $((ATX + 54)) $((ATY + 241)) click 1
find_dialog "^Enter New Attribute$"
focus_window "$D"
xdotool type --delay 10 VALUE
xdotool mousemove $((D_X + 165)) $((D_Y + 46)) click 1
sleep 0.3 # a hand's pace: the value field takes the click before the keys
xdotool type --delay 10 330n
xdotool key Return
wait_for 50 "\"Enter New Attribute\" stayed" window_gone "^Enter New Attribute$"
D=$ATTRIBUTES D_X=$ATX D_Y=$ATY
eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
# A second row would show within a few seconds of the grid's repaint: it is
# looked for that long.
row_added() { [ "$(name_ink)" -gt $((BEFORE_ROWS + 20)) ]; }
within 10 row_added
AFTER_ROWS=$(name_ink)
if [ "$BEFORE_ROWS" -gt 50 ] && [ "$AFTER_ROWS" -le $((BEFORE_ROWS + 20)) ]; then
  passed "\"New Attribute\" VALUE adds no second \"Value\" row (names: $BEFORE_ROWS pixels of ink, then $AFTER_ROWS)"
else
  failed "\"New Attribute\" VALUE added a row (names: $BEFORE_ROWS pixels of ink, then $AFTER_ROWS)"
fi
focus_window "$ATTRIBUTES"
xdotool mousemove $((ATX + 302)) $((ATY + 241)) click 1
wait_for 50 "the attributes dialog stayed after OK" window_gone "^Edit Symbol Attributes - C1$"
resave
netlist "$WORK/netlist"
if grep "^component C1 " "$WORK/netlist" | grep -q " VALUE=330n"; then
  passed "OK gives the netlist's C1 the value 330n"
else
  failed "the netlist's C1 after OK: $(grep '^component C1 ' "$WORK/netlist")"
fi
cp "$WORK/now.txt" "$WORK/last.txt"

# ---- F7 where a designator moved away lies over another part ------------------------------------
# R1's designator is carried to just below R2's body, clear of its lines
# and well within the reach of a pick from them: F7 there is over R2.
set -- $(xy $(listed_designator_at "$WORK/last.txt" R1))
LETTERX=$1 LETTERY=$2
set -- $(xy $(listed_part_at "$WORK/last.txt" R2))
R2X=$1 R2Y=$2
if take_from_menu "R1's designator" "$LETTERX" "$LETTERY" 0; then
  # The designator moves as far as the hand from the click that took it.
  set -- $(pointer_at)
  glide "$1" "$2" "$R2X" $((R2Y + 21))
  xdotool click 1
  within 50 free_now || failed "a click did not put R1's designator down"
  resave
  set -- $(listed_designator_at "$WORK/now.txt" R1)
  echo "R1's designator now at $(sx "$1"),$(sy "$2"); R2 at $R2X,$R2Y"
  focus_frame
  mouse_seen_at "$(sx "$1")" "$(sy "$2")"
  xdotool key F7
  if within 100 window_named "^Edit Symbol Attributes - R2$"; then
    passed "F7 by R2's body, where R1's designator now lies, opens R2's attributes"
    find_dialog "^Edit Symbol Attributes - R2$"
  else
    failed "F7 by R2's body opened $(xdotool search --name '^Edit Symbol Attributes' getwindowname 2>/dev/null | head -n 1)"
    find_dialog "^Edit Symbol Attributes"
  fi
  focus_window "$D"
  xdotool key Escape
  wait_for 50 "the attributes dialog stayed after Escape" window_gone "^Edit Symbol Attributes"
  cp "$WORK/now.txt" "$WORK/last.txt"
fi

# ---- Ctrl+C with the via in hand -----------------------------------------------------------------
# The via stands 50 thou left of R1 and 200 below it (GND's corner); a
# rectangle round it takes it with the ends of the two tracks that meet it.
set -- $(xy $(listed_part_at "$WORK/last.txt" R1))
VIAX=$(($1 - 50 * 36576 / ZOOM)) VIAY=$(($2 + 200 * 36576 / ZOOM))
arm_select
xdotool mousemove $((VIAX - 7)) $((VIAY - 7))
sleep 0.3
xdotool mousedown 1
glide $((VIAX - 7)) $((VIAY - 7)) $((VIAX + 7)) $((VIAY + 7))
xdotool mouseup 1
sleep 0.4
if within 50 held_now; then
  xdotool key ctrl+c
  if within 50 window_named "^Copy Selection$"; then
    passed "Ctrl+C with the via in hand asks in \"Copy Selection\" (a via is not copied)"
    answer_box "$(xdotool search --name '^Copy Selection$' | head -n 1)" Escape
  else
    failed "Ctrl+C with the via in hand copied it without a word"
  fi
  view_key Escape
  within 50 free_now || view_key Escape
  within 50 free_now || failed "Escape did not drop the via"
  resave
  same_listing "The via copied and dropped" "$WORK/last.txt" "$WORK/now.txt"
else
  failed "a rectangle round the via put nothing in hand"
fi

# ---- Tools, Rip Up Track with the mouse on a track ----------------------------------------------
# VIN runs straight across from R1's pad 2 to R2's pad 1; the mouse rests on
# it halfway, then "Tools" (Alt+T) and "Rip &Up Track".
"$PROJECTGEN" tracks "$PROJECT" "$ITEM" >"$WORK/tracks.before" || fail "the saved board could not be read"
set -- $(xy $(listed_part_at "$WORK/last.txt" R1)) $(xy $(listed_part_at "$WORK/last.txt" R2))
focus_frame
mouse_seen_at $((($1 + $3) / 2)) "$2"
xdotool key alt+t
wait_for 150 "the Tools menu did not open" menu_shown $((X + 200))
xdotool key u
wait_for 50 "the Tools menu stayed" menu_gone $((X + 200))
mouse_off_view
save_open_board_again
list_tracks "$PROJECT" "$ITEM"
gone=$(diff "$WORK/tracks.before" "$WORK/tracks" | grep -c '^<')
added=$(diff "$WORK/tracks.before" "$WORK/tracks" | grep -c '^>')
if [ "$gone" -eq 1 ] && [ "$added" -eq 0 ]; then
  passed "\"Rip Up Track\" took up the track under the mouse alone: $(diff "$WORK/tracks.before" "$WORK/tracks" | grep '^<')"
else
  failed "\"Rip Up Track\" with the mouse on a track: $gone tracks gone, $added added"
fi
view_key BackSpace
save_open_board_again
list_tracks "$PROJECT" "$ITEM"
sort "$WORK/tracks.before" >"$WORK/tracks.a"
sort "$WORK/tracks" >"$WORK/tracks.b"
if cmp -s "$WORK/tracks.a" "$WORK/tracks.b"; then
  passed "Undo brings the track taken up back"
else
  failed "after Undo the tracks differ:"
  diff "$WORK/tracks.a" "$WORK/tracks.b"
fi
listed "$WORK/last.txt"

# ---- Auto Cut Plane with nothing to cut -------------------------------------------------------------
focus_frame
xdotool key alt+l
wait_for 150 "the Planes menu did not open" menu_shown $((X + 300))
for k in 1 2 3 4 5 6 7 8; do xdotool key Down; done
sleep 0.2
xdotool key Return
if within 100 window_named "^Autocut$"; then
  answer_box "$(xdotool search --name '^Autocut$' | head -n 1)" Return
  find_dialog "^Auto Cut$"
  press_enter_in "^Auto Cut$"
  if within 300 window_named "^Autocut$"; then
    passed "Autocut with nothing to cut says so in a box captioned \"Autocut\""
    answer_box "$(xdotool search --name '^Autocut$' | head -n 1)" Return
  else
    failed "Autocut with nothing to cut said nothing"
  fi
  resave
  same_listing "Autocut with nothing to cut" "$WORK/last.txt" "$WORK/now.txt"
else
  failed "\"Planes\", \"Auto Cut Plane\" asked nothing"
fi

finish_checks
