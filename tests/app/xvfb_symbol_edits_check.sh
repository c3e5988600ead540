#!/bin/sh
# A schematic symbol edited as a librarian edits one, on a private X server,
# each edit saved (F2) and the symbol read back from its library by our
# reader before and after (pl3_projectgen pins). The library of
# pl3_projectgen symbol holds "AMP": a box, four pins numbered 1 to 4 (IN1,
# IN2 at the left, OUT, GND at the right), each joined to the box by a line
# and labelled with its name and number. Opened from the explorer:
#   - Space over pin OUT offers what stands there; its last line, "Pin",
#     takes the pin, which the mouse carries 0.1 inch up with its labels and
#     a click puts down; Backspace (Undo) and Shift+Backspace (Redo) take it
#     back and move it again;
#   - a rectangle round pin IN2 (which the band takes with the line that
#     starts at its end) and Delete leave the pin unplaced and take its
#     labels; Undo brings them back;
#   - Space over the box's top line takes it (nothing else stands there);
#     carried 0.1 inch down and put down by a click, it is stored there; a
#     rectangle round the right pins and their lines turned by "." and put
#     down with Enter takes the labels to the pins' new ends; Space over a
#     line and Delete deletes it, and Undo brings it back;
#   - "Insert", "Straight Line" and four clicks store three lines, a leg a
#     click;
#   - the Pin Editor ("Symbol", "Edit Pin Table...") lists its rows in the
#     same order each time it opens, the pins' order: a double click on the
#     second row hangs pin 2 (IN2, unplaced) on the mouse, and a click puts
#     it down;
#   - closed and opened again from the recently-used list, the symbol reads
#     back as it was saved.
#   usage: xvfb_symbol_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_symbol_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_symbol_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_edits_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Symbols.p3l"
"$PROJECTGEN" symbol "$LIBRARY" AMP >"$WORK/layout" || fail "no symbol library written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
[ -n "$ORIGINY" ] || fail "the symbol library's view was not printed"
STEP=3657600  # 0.1 inch

# ---- What the saved symbol holds --------------------------------------------------------------

listed() { "$PROJECTGEN" pins "$LIBRARY" AMP >"$WORK/$1" || fail "the saved symbol could not be read"; }
# The end of a pin of a number in a listing ("x y", or "unplaced").
pin_of() { awk -v n="$1" '$1 == "pin" && $2 == n { print ($3 == "unplaced" ? "unplaced" : $3 " " $4); exit }' "$WORK/$2"; }
# The labels (kinds 4 and 1) standing at a point: labels_at X Y FILE.
labels_at() { awk -v x="$1" -v y="$2" '$1 == "locator" && ($2 == 1 || $2 == 4) && $3 == x && $4 == y' "$WORK/$3" | wc -l; }
lines_of() { grep -c '^line ' "$WORK/$1"; }
sorted() { sort "$WORK/$1"; }
sx() { echo $((VX + $1 / ZOOM - ORIGINX)); }
sy() { echo $((VY + $1 / ZOOM - ORIGINY)); }

LAST_SAVE=$(stat -c %y "$LIBRARY")
save_and_list() {
  focus_frame
  xdotool mousemove $((VX + VW - 30)) $((VY + 20))
  sleep 0.2  # a hand's pace: the mouse comes to rest before the key
  xdotool key F2
  saved_anew() { [ "$(stat -c %y "$LIBRARY")" != "$LAST_SAVE" ]; }
  wait_for 100 "F2 did not save the symbol into its library" saved_anew
  LAST_SAVE=$(stat -c %y "$LIBRARY")
  # A symbol saved with a pin unplaced fails its check: "DRC Results" lists
  # that once it is written.
  if poll_for 10 window_named "^DRC Results$"; then press_enter_in "^DRC Results$"; fi
  sleep 0.3  # the library is written whole before it is renamed into place
  listed "$1"
}
# Keys to the view with the mouse resting over it, away from the symbol.
view_keys() {
  focus_frame
  xdotool mousemove $((VX + VW - 30)) $((VY + 20))
  sleep 0.2  # a hand's pace
  xdotool key "$@"
}

# Whether the menu of what stands under a pick is open at PX PY (its face
# colour below and right of the mouse).
choice_menu_shown() {
  shoot
  [ "$(count_colour $((PX + 6)) $((PY + 4)) 80 30 F0F0F0)" -gt 1200 ]
}
# Space over a point (the mouse arrived, as a hand moves it); with MENU,
# the menu of what stands there answered with Up (its last line) and Return.
space_at() {
  PX=$1 PY=$2
  focus_frame
  xdotool mousemove "$PX" "$PY"
  sleep 0.2
  xdotool mousemove $((PX + 1)) $((PY + 1))
  sleep 0.1
  xdotool mousemove "$PX" "$PY"
  wait_for 50 "the view drew no cross-hair at the mouse at $PX,$PY" crosshair_near "$PX" "$PY"
  xdotool key space
  if [ "${3:-}" = MENU ]; then
    wait_for 50 "Space opened no menu of what stands at $PX,$PY" choice_menu_shown
    xdotool key Up
    sleep 0.3  # a person's pace: the line lights, then Return
    xdotool key Return
  fi
}
# Whether the menu bar holds the Selection and Options menus of something in
# hand (the titles after "Config" moved against REF).
in_hand() { shoot && menu_bar_held "$WORK/idle.png"; }
nothing_in_hand() { ! in_hand; }
drag_rectangle() {
  focus_frame
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a hand's pace before the drag
  xdotool mousedown 1
  glide "$1" "$2" "$3" "$4"
  xdotool mouseup 1
}

start_xvfb
start_program
open_explorer "$LIBRARY"
open_first_explorer_item
mouse_off_view
cp "$WORK/shot.png" "$WORK/idle.png"
listed before
set -- $(pin_of 3 before)
P3X=$1 P3Y=$2
[ "$(labels_at "$P3X" "$P3Y" before)" -eq 2 ] || fail "the library's pin 3 has not its two labels"

# ---- A pin taken by Space, carried with its labels; Undo and Redo -------------------------------

space_at "$(sx "$P3X")" "$(sy "$P3Y")" MENU
wait_for 50 "\"Pin\" in the menu took nothing in hand" in_hand
glide "$PX" "$PY" "$PX" $((PY - STEP / ZOOM))
xdotool click 1
wait_for 50 "the click did not put the pin down" nothing_in_hand
save_and_list moved
set -- $(pin_of 3 moved)
if [ "$#" -eq 2 ] && [ "$1" -eq "$P3X" ] && [ "$2" -eq $((P3Y - STEP)) ] && [ "$(labels_at "$1" "$2" moved)" -eq 2 ] &&
  [ "$(labels_at "$P3X" "$P3Y" moved)" -eq 0 ]; then
  passed "pin 3 taken by Space and \"Pin\", carried 0.1 inch up and put down by a click is stored there with its two labels"
else
  failed "pin 3 is stored at $(pin_of 3 moved) (from $P3X $P3Y, 0.1 inch up wanted) with $(labels_at "$1" "$2" moved) labels there and $(labels_at "$P3X" "$P3Y" moved) left behind"
fi
view_keys BackSpace
save_and_list undone
[ "$(sorted undone)" = "$(sorted before)" ] && passed "Undo puts pin 3 and its labels back" ||
  failed "after Undo the symbol reads: $(grep -v '^line' "$WORK/undone" | tr '\n' ';')"
view_keys shift+BackSpace
save_and_list redone
[ "$(sorted redone)" = "$(sorted moved)" ] && passed "Redo moves them again" ||
  failed "after Redo the symbol reads: $(grep -v '^line' "$WORK/redone" | tr '\n' ';')"

# ---- A rectangle round a pin, Delete; Undo ------------------------------------------------------

set -- $(pin_of 2 redone)
P2X=$(sx "$1") P2Y=$(sy "$2")
drag_rectangle $((P2X - 12)) $((P2Y - 8)) $((P2X + 8)) $((P2Y + 8))
wait_for 50 "the rectangle round pin 2 took nothing in hand" in_hand
view_keys Delete
wait_for 50 "Delete left something in hand" nothing_in_hand
save_and_list deleted
set -- $(pin_of 2 redone)
if [ "$(pin_of 2 deleted)" = unplaced ] && [ "$(labels_at "$1" "$2" deleted)" -eq 0 ]; then
  passed "a rectangle round pin 2 and Delete leave it unplaced, its labels gone"
else
  failed "after Delete pin 2 is $(pin_of 2 deleted) with $(labels_at "$1" "$2" deleted) labels at its end"
fi
view_keys BackSpace
save_and_list restored
[ "$(sorted restored)" = "$(sorted redone)" ] && passed "Undo gives pin 2 its place and its labels back" ||
  failed "after Undo the symbol reads: $(grep -v '^line' "$WORK/restored" | tr '\n' ';')"

# ---- Lines: moved, turned with pins, deleted ------------------------------------------------------

# The box's top line, from its first corner.
set -- $(awk '$1 == "line" { print; exit }' "$WORK/restored")
TOP="$2 $3 $4 $5"
space_at "$(sx $((($2 + $4) / 2)))" "$(sy "$3")"
wait_for 50 "Space over the box's top line took nothing in hand" in_hand
glide "$PX" "$PY" "$PX" $((PY + STEP / ZOOM))
xdotool click 1
wait_for 50 "the click did not put the line down" nothing_in_hand
save_and_list line_moved
set -- $TOP
if grep -qx "line $1 $(($2 + STEP)) $3 $(($4 + STEP))" "$WORK/line_moved" && ! grep -qx "line $TOP" "$WORK/line_moved" &&
  [ "$(lines_of line_moved)" -eq "$(lines_of restored)" ]; then
  passed "the top line taken by Space, carried 0.1 inch down and put down by a click is stored there"
else
  failed "the top line is not stored 0.1 inch lower: $(grep '^line' "$WORK/line_moved" | head -n 1)"
fi

# The right pins (3 and 4) with their lines, turned.
set -- $(pin_of 3 line_moved) $(pin_of 4 line_moved)
R3="$1 $2" R4="$3 $4"
drag_rectangle $(($(sx "$1") - 30)) $(($(sy "$2") - 8)) $(($(sx "$3") + 8)) $(($(sy "$4") + 8))
wait_for 50 "the rectangle round the right pins took nothing in hand" in_hand
view_keys period
sleep 0.5  # the turn is drawn as a ghost; Enter puts it down
view_keys Return
wait_for 50 "Enter did not put the turned pins down" nothing_in_hand
save_and_list turned
set -- $(pin_of 3 turned) $(pin_of 4 turned)
if [ "$#" -eq 4 ] && [ "$1 $2" != "$R3" ] && [ "$3 $4" != "$R4" ] && [ "$2" -eq "$4" ] &&
  [ "$(labels_at "$1" "$2" turned)" -eq 2 ] && [ "$(labels_at "$3" "$4" turned)" -eq 2 ]; then
  passed "the right pins and their lines turned by \".\": the pins' ends now side by side, each with its labels"
else
  failed "after the turn pins 3 and 4 end at $(pin_of 3 turned); $(pin_of 4 turned) (from $R3; $R4) with $(labels_at "$1" "$2" turned) and $(labels_at "$3" "$4" turned) labels"
fi

set -- $(awk '$1 == "line" { print; exit }' "$WORK/turned")
GONE="$*"
space_at "$(sx $((($2 + $4) / 2)))" "$(sy $((($3 + $5) / 2)))"
wait_for 50 "Space over a line took nothing in hand" in_hand
view_keys Delete
wait_for 50 "Delete left the line in hand" nothing_in_hand
save_and_list line_deleted
if [ "$(lines_of line_deleted)" -eq $(($(lines_of turned) - 1)) ] && ! grep -qx "$GONE" "$WORK/line_deleted"; then
  passed "Space over a line and Delete delete it"
else
  failed "after Delete the symbol holds $(lines_of line_deleted) lines ($(lines_of turned) before)"
fi
view_keys BackSpace
save_and_list line_back
[ "$(sorted line_back)" = "$(sorted turned)" ] && passed "Undo brings the line back" ||
  failed "after Undo the symbol holds $(lines_of line_back) lines ($(lines_of turned) before)"

# ---- A line a leg a click -----------------------------------------------------------------------

alt_menu i l
sleep 0.4  # the tool is armed: nothing to see until the first click
LX=$((VX + 40)) LY=$((VY + VH - 40))
for corner in "$LX $LY" "$((LX + 60)) $LY" "$((LX + 60)) $((LY - 40))" "$((LX + 120)) $((LY - 40))"; do
  set -- $corner
  click_at "$1" "$2"
done
view_keys Escape
save_and_list legs
added=$(($(lines_of legs) - $(lines_of line_back)))
if [ "$added" -eq 3 ]; then
  passed "\"Straight Line\" and four clicks stored three lines, a leg a click"
else
  failed "\"Straight Line\" and four clicks stored $added lines"
fi

# ---- The Pin Editor: one row order, the row read is the pin placed ------------------------------

# Pin 2 unplaced first: a rectangle round it and Delete.
set -- $(pin_of 2 legs)
P2X=$(sx "$1") P2Y=$(sy "$2")
drag_rectangle $((P2X - 12)) $((P2Y - 8)) $((P2X + 8)) $((P2Y + 8))
wait_for 50 "the rectangle round pin 2 took nothing in hand" in_hand
view_keys Delete
wait_for 50 "Delete left something in hand" nothing_in_hand
# "Symbol", "Edit Pin Table...": the grid's rows in a picture of their own.
open_pin_editor() {
  open_pin_table
  pin_rows_still() { region_still "$PE_X" "$PE_Y" "$PE_WIDTH" "$PE_HEIGHT"; }
  shoot
  wait_for 50 "the Pin Editor did not come to rest" pin_rows_still
  convert "$WORK/shot.png" -crop "$((PE_WIDTH - 40))x80+$((PE_X + 20))+$((PE_Y + 30))" +repage "$WORK/$1.png"
}
# Its "Cancel" button (below the grid, the fourth of five).
close_pin_editor() {
  xdotool mousemove $((PE_X + PE_WIDTH * 337 / 471)) $((PE_Y + PE_HEIGHT * 271 / 292)) click 1
  wait_for 50 "the Pin Editor stayed after Cancel" no_window_named "^Pin Editor"
}
open_pin_editor rows1
close_pin_editor
open_pin_editor rows2
differ=$(compare -metric AE "$WORK/rows1.png" "$WORK/rows2.png" null: 2>&1 | cut -d' ' -f1)
[ "${differ:-1}" = 0 ] && passed "the Pin Editor lists its rows in the same order when it opens again" ||
  failed "the Pin Editor's rows differ between two openings ($differ pixels)"
# The second row's "Placed" cell, double-clicked: the pins' order puts pin 2 there.
xdotool mousemove $((PE_X + PE_WIDTH - 60)) $((PE_Y + 40 + 18))
sleep 0.3  # a hand's pace before the double click
xdotool click --repeat 2 --delay 80 1
if ! poll_for 50 no_window_named "^Pin Editor"; then
  failed "the double click on the second row did not hang a pin on the mouse (the Pin Editor stayed)"
  close_pin_editor
fi
focus_frame
NX=$((VX + 40)) NY=$((VY + 40))
click_at "$NX" "$NY"
save_and_list placed
set -- $(pin_of 2 placed)
if [ "$#" -eq 2 ] && [ "$(sx "$1")" -ge $((NX - 12)) ] && [ "$(sx "$1")" -le $((NX + 12)) ] &&
  [ "$(sy "$2")" -ge $((NY - 12)) ] && [ "$(sy "$2")" -le $((NY + 12)) ]; then
  passed "a double click on the second row put pin 2 (IN2) on the mouse, and a click put it down there"
else
  failed "after the double click on the second row the pins are: $(grep '^pin' "$WORK/placed" | tr '\n' ';')"
fi

# ---- Closed and opened again --------------------------------------------------------------------

no_view() { ! view_shown; }
focus_frame
open_file_menu document
xdotool key c
wait_for 100 "File, Close left the symbol open" no_view
open_last_recent
listed reopened
[ "$(sorted reopened)" = "$(sorted placed)" ] && passed "closed and opened again, the symbol reads as it was saved" ||
  failed "the reopened symbol reads otherwise than the saved one"

finish_checks
