#!/bin/sh
# A part made from nothing in the window, on a private X server, each item
# saved into a library of its own and read back by our reader (pl3_projectgen):
#   - "File", "New", "New Schematic Symbol...", a line ("Insert", "Straight
#     Line") and "Save As" BODY: the symbol is stored checked, passing; a pin
#     added through the Pin Editor and put down, "Save As" LOOSE: "DRC
#     Results" lists what failed (the pin has no gate or function) and the
#     symbol is stored all the same, its failure on record; the pin given a
#     function, a gate and a name, "Save As" NAMED: stored checked;
#   - a new schematic, "Insert", "Symbol..." BODY: no refusal, the symbol
#     follows the mouse and a click puts it down (the saved schematic lists
#     it); "Insert", "Symbol..." again, "Load New..." LOOSE: refused with
#     "Schematic Symbol has not passed the Schematic Symbol DRC. Unable to
#     continue with load", and "DRC Results" then lists its failures;
#     "Load New..." NAMED put down on the page zoomed out shows its pin's
#     name by the pin end;
#   - "File", "New", "New PCB Symbol...": a pad ("Insert", "Pad...") put down
#     by the middle of the view, one on the origin ("Goto Origin", Enter) and a
#     designator locator, "Save As" DUO: Shift+F9 runs the check, then an
#     outline line is drawn below the pads; "File", "Close" then asks to save,
#     and Yes stores it, passed, with a box (the one the board picks the part
#     by) that holds the pads and the line drawn after the check; the stored
#     origin stands by the first pad, where the new symbol's view opened;
#   - a new board, a netlist naming U1 with footprint DUO, "s", "Map..." DUO
#     and "Place" put it down, its pad on the origin where the mouse stood;
#     Space ("Select") over that pad takes the part up where it is drawn: the
#     pointer stays there and the part follows the hand.
#   usage: xvfb_part_from_nothing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_part_from_nothing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_part_from_nothing_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_from_nothing_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/MyParts.p3l"
PADS="$WORK/Pads.p3l"
PROJECT="$WORK/Road.p3p"
"$PROJECTGEN" padlibrary "$PADS" Round >/dev/null || fail "no pad library written"
MM=1440000
REFUSAL="^Load And Insert Schematic Symbol Definition$"

# "&Insert" of a maximised symbol window's bar.
open_symbol_insert_menu() {
  focus_frame
  xdotool mousemove $((X + 197)) $((Y + 9)) click 1
  wait_for 150 "the Insert menu did not open" menu_shown $((X + 197))
}
# File, Save As into the library under a name: save_item_as CAPTION NAME.
# Waits for the library's time to change.
save_item_as() {
  before=$(stat -c %y "$LIBRARY" 2>/dev/null || echo none)
  open_save_dialog
  xdotool type --delay 10 "$LIBRARY"
  # A library that exists only takes the item in: no question about the
  # file, the item's name is asked at once.
  xdotool key Return
  wait_for 50 "no name asked for the item" window_focused "^$1$"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_for 50 "the name dialog stayed" no_window_named "^$1$"
  written() { [ "$(stat -c %y "$LIBRARY" 2>/dev/null || echo none)" != "$before" ]; }
  wait_for 100 "$2 was not written into the library" written
  # The library is renamed into place once written whole: it reads back.
  library_reads() { "$PROJECTGEN" items "$LIBRARY" >/dev/null 2>&1; }
  wait_for 100 "the library holding $2 could not be read back" library_reads
}

start_xvfb
start_program

# ---- The schematic symbols ----------------------------------------------------------------------

new_from_file_menu m
wait_for 50 "no Create New Schematic Symbol dialog" window_focused "^Create New Schematic Symbol$"
xdotool key Return
wait_for 50 "the new-object dialog stayed" no_window_named "^Create New Schematic Symbol$"
wait_for 100 "no symbol window" view_shown
find_view
open_symbol_insert_menu
xdotool key l
sleep 0.4  # the tool is taken
MIDY=$((VY + VH / 3))
click_track $((VX + VW / 3)) "$MIDY" $((VX + 2 * VW / 3)) "$MIDY"
xdotool key Escape
save_item_as "Save Schematic Symbol As" BODY
if window_named "^DRC Results$"; then
  failed "a symbol of one line failed its check on Save As"
  press_enter_in "^DRC Results$"
fi
"$PROJECTGEN" pins "$LIBRARY" BODY >"$WORK/body" || fail "the saved symbol BODY could not be read"
if grep -qx checked "$WORK/body" && ! grep -q '^check ' "$WORK/body"; then
  passed "BODY, saved from its editor, is stored with its check passed"
else
  failed "BODY is stored $(grep -q checked "$WORK/body" && echo "failing: $(grep '^check ' "$WORK/body" | tr '\n' ';')" || echo unchecked)"
fi

# A pin without a gate or function: Symbol, Edit Pin Table, Add Pins 1, a
# double click on the new row hands it to the mouse, a click puts it down.
alt_menu s p
wait_for 100 "Edit Pin Table did not open the Pin Editor" window_named "^Pin Editor \(0 Pins\)$"
D=$(xdotool search --name "^Pin Editor \(0 Pins\)$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
xdotool mousemove $((D_X + 35 * D_WIDTH / 314)) $((D_Y + 181 * D_HEIGHT / 195)) click 1
wait_for 100 "Add New Pins did not open" window_focused "^Add New Pins$"
xdotool type --delay 30 1
xdotool key Return
wait_for 50 "the Pin Editor does not count the new pin" window_named "^Pin Editor \(1 Pins\)$"
sleep 0.5  # the row is drawn
xdotool mousemove $((D_X + 276 * D_WIDTH / 314)) $((D_Y + 40)) click --repeat 2 --delay 80 1
wait_for 50 "the double click did not end the Pin Editor" no_window_named "^Pin Editor"
click_at $((VX + VW / 2)) $((VY + 2 * VH / 3))
save_item_as "Save Schematic Symbol As" LOOSE
if poll_for 100 window_named "^DRC Results$"; then
  passed "Save As of the symbol whose pin has no gate or function lists its failures in \"DRC Results\""
  press_enter_in "^DRC Results$"
else
  failed "Save As of a symbol whose pin has no gate or function showed no \"DRC Results\""
fi
"$PROJECTGEN" pins "$LIBRARY" LOOSE >"$WORK/loose" || fail "the saved symbol LOOSE could not be read"
if grep -qx "check At least one pin does not contain a Gate or Function" "$WORK/loose" && grep -q '^pin 1 ' "$WORK/loose"; then
  passed "LOOSE is stored with its pin and its failure on record"
else
  failed "LOOSE is stored as: $(tr '\n' ';' <"$WORK/loose")"
fi

# The same pin given a function ("Edit Function Table..." IN), a gate and a
# name in the Pin Editor: the symbol passes its check, "Save As" NAMED.
alt_menu s f
add_functions_in_table IN
open_pin_table
wait_for 50 "the Pin Editor does not hold the placed pin" window_named "^Pin Editor \(1 Pins\)$"
choose_pin_function 0 1
type_pin_cell 1 0 A
type_pin_cell 2 0 INA
pin_editor_button ok
wait_for 50 "OK did not end the Pin Editor" no_window_named "^Pin Editor"
save_item_as "Save Schematic Symbol As" NAMED
if poll_for 10 window_named "^DRC Results$"; then
  failed "NAMED, whose pin has a function, a gate and a name, failed its check on Save As"
  press_enter_in "^DRC Results$"
fi
"$PROJECTGEN" pins "$LIBRARY" NAMED >"$WORK/named" || fail "the saved symbol NAMED could not be read"
grep -q '^pin 1 .* name INA function IN groups A$' "$WORK/named" ||
  fail "NAMED is stored as: $(tr '\n' ';' <"$WORK/named")"

# ---- On a schematic -----------------------------------------------------------------------------

new_from_file_menu s document
wait_for 100 "no schematic window" view_shown
find_view
# The library's rows: BODY symbol, DUO footprint (later), LOOSE symbol.
choose_from_menu 212 Insert s
pick_from "$LIBRARY" 0 || fail "\"Symbol...\" offered no library to choose from"
if poll_for 20 window_named "$REFUSAL"; then
  failed "\"Symbol...\" BODY was refused as not checked"
  press_enter_in "$REFUSAL"
else
  focus_frame
  click_at $((VX + VW / 2)) $((VY + VH / 2))
  xdotool key Escape
  passed "\"Symbol...\" BODY was taken onto the mouse and put down"
fi
choose_from_menu 212 Insert s
# With BODY loaded the "Component Bin" opens first (without, the open
# dialog at once): "Load New...", 185 by 110 of its 222 by 164 units, counted
# from its right and bottom edges (the caption stands above the units).
if poll_for 50 window_named "^Component Bin$"; then
  find_dialog "^Component Bin$"
  UNIT_Y=$(((D_HEIGHT - 24) * 100 / 164))
  xdotool mousemove $((D_X + D_WIDTH - D_WIDTH * 37 / 222)) $((D_Y + D_HEIGHT - 54 * UNIT_Y / 100)) click 1
else
  failed "the second \"Symbol...\" showed no \"Component Bin\": nothing was loaded"
fi
pick_from "$LIBRARY" 1 || failed "\"Load New...\" offered no library to choose from"
if poll_for 100 window_named "$REFUSAL"; then
  passed "\"Symbol...\" LOOSE is refused: it did not pass its check"
  press_enter_in "$REFUSAL"
  if poll_for 100 window_named "^DRC Results$"; then
    passed "the refusal is followed by LOOSE's failures in \"DRC Results\""
    press_enter_in "^DRC Results$"
  else
    failed "the refusal of LOOSE gave no reasons: no \"DRC Results\" followed"
  fi
else
  failed "\"Symbol...\" LOOSE, which failed its check, was not refused"
fi
# Escape ends the "Component Bin" that stayed open after the refusal.
focus_frame
xdotool key Escape
wait_for 50 "the \"Component Bin\" stayed after Escape" no_window_named "^Component Bin$"
# NAMED through "Load New..." (the library's rows: BODY, LOOSE, NAMED), put
# down on the page zoomed out ("u" three times): the pin's name, labelled in
# the editor when the pin was put down, stands left of its end. A middle
# click first centres the view where it is and gives it the keys.
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool click 2
sleep 0.5
for n in 1 2 3; do
  view_changes 30 "\"u\" did not zoom the page out" xdotool key u
done
choose_from_menu 212 Insert s
wait_for 50 "the third \"Symbol...\" showed no \"Component Bin\"" window_named "^Component Bin$"
find_dialog "^Component Bin$"
UNIT_Y=$(((D_HEIGHT - 24) * 100 / 164))
xdotool mousemove $((D_X + D_WIDTH - D_WIDTH * 37 / 222)) $((D_Y + D_HEIGHT - 54 * UNIT_Y / 100)) click 1
pick_from "$LIBRARY" 2 || fail "\"Load New...\" offered no library to choose NAMED from"
if poll_for 20 window_named "$REFUSAL"; then
  fail "\"Symbol...\" NAMED was refused as not checked"
fi
focus_frame
click_at $((VX + VW / 4)) $((VY + VH / 4))
xdotool key Escape
mouse_off_view
set -- $(loose_ends)
[ $# -eq 2 ] || fail "the placed NAMED shows $(($# / 2)) pin ends, not 1"
name_shown() { shoot && [ "$(pin_text_ink "$1" "$2" left)" -gt 15 ]; }
if poll_for 30 name_shown "$1" "$2"; then
  passed "NAMED on the schematic shows its pin's name left of the pin end at $1,$2"
else
  failed "NAMED on the schematic shows no pin name by its pin end at $1,$2 ($(pin_text_ink "$1" "$2" left) pixels)"
fi
focus_frame
xdotool key Escape
open_save_dialog
xdotool type --delay 10 "$PROJECT"
xdotool key Return
wait_for 50 "no name asked for the schematic" window_focused "^Save Schematic As$"
xdotool key ctrl+a
xdotool type --delay 10 Circuit
xdotool key Return
wait_for 50 "the name dialog stayed" window_gone "^Save Schematic As$"
wait_for 50 "no project written" test -s "$PROJECT"
# The project is closed after its item is written: read back once whole.
read_back_within 100 "the saved schematic could not be read" "$WORK/listing" "$PROJECTGEN" listing "$PROJECT" Circuit
if grep -q '^symbol ' "$WORK/listing"; then
  passed "the saved schematic holds the symbol BODY made in the window"
else
  failed "the saved schematic holds no symbol: $(tr '\n' ';' <"$WORK/listing")"
fi

# ---- The footprint ------------------------------------------------------------------------------

# "Insert", "Pad..." and the pad stack Round of the pad library: a pad
# rides on the mouse (over the middle of the view, unless "stay" is given).
insert_round_pad() {
  focus_frame
  [ "${1:-}" = stay ] || xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  alt_menu i Return
  wait_for 50 "\"Insert\", \"Pad...\" opened no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$PADS"
  xdotool key Return
  open_first_explorer_item_when_drawn
  wait_for 100 "the explorer stayed" explorer_gone
  focus_frame
}
new_item y "Create New PCB Symbol" document
insert_round_pad
click_at $((VX + VW / 2 + 100)) $((VY + VH / 2))
xdotool key Escape
# A second pad on the origin itself, so that copper covers it: Shift+O
# ("Goto Origin") takes the cursor and the mouse there, and the pad that
# "Pad..." hangs on it is put down by Enter.
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool key shift+o
sleep 0.5  # the cursor goes to the origin
insert_round_pad stay
xdotool key Return
xdotool key Escape
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2 - 60))
alt_menu i d
sleep 0.5  # the locator comes onto the mouse
click_at $((VX + VW / 2)) $((VY + VH / 2 - 60))
save_item_as "Save Symbol As" DUO
# "Symbol passed DRC" ("Perform DRC"), or what failed: every box answered.
check_library_item
# The outline drawn after the check: a line ("Insert", "Straight Line")
# below the pads, reaching well to the left of them.
OUTLINE_Y=$((VY + VH / 2 + 80))
choose_from_insert l
click_track $((VX + VW / 5)) "$OUTLINE_Y" $((VX + VW / 2 + 100)) "$OUTLINE_Y"
open_file_menu document
xdotool key c
if poll_for 50 window_named "^Pelmora3$"; then
  passed "closing the checked footprint asks to save its check"
  focus_window "$(xdotool search --name "^Pelmora3$" | head -n 1)"
  before=$(stat -c %.9Y "$LIBRARY")
  xdotool key Return
  wait_for 50 "the question stayed" no_window_named "^Pelmora3$"
  # Written again, then renamed into place once whole: it reads back.
  saved_and_read() { [ "$(stat -c %.9Y "$LIBRARY")" != "$before" ] && "$PROJECTGEN" items "$LIBRARY" >/dev/null 2>&1; }
  wait_for 100 "the footprint's check was not saved into the library" saved_and_read
else
  failed "closing the footprint after its check asked nothing: the check's record is lost"
fi
"$PROJECTGEN" pads "$LIBRARY" DUO >"$WORK/duo" || fail "the saved footprint could not be read"
sed 's/^/  /' "$WORK/duo"
if grep -qx checked "$WORK/duo" && ! grep -q '^check ' "$WORK/duo"; then
  passed "DUO is stored with its check passed"
else
  failed "DUO is stored without a passed check"
fi
# The box the board picks the placed part by: it covers the outline drawn
# after the check as well as the pads.
"$PROJECTGEN" footprintbox "$LIBRARY" DUO >"$WORK/duo_box" || fail "the saved footprint's box could not be read"
set -- $(sed -n 's/^stored box //p' "$WORK/duo_box")
if [ $# -eq 4 ] && grep -q '^line ' "$WORK/duo" &&
  awk -v x1="$1" -v y1="$2" -v x2="$3" -v y2="$4" '
    $1 == "line" && ($3 < x1 || $5 < x1 || $3 > x2 || $5 > x2 || $4 < y1 || $6 < y1 || $4 > y2 || $6 > y2) { bad = 1 }
    $1 == "pad" && ($2 < x1 || $2 > x2 || $3 < y1 || $3 > y2) { bad = 1 }
    END { exit bad }' "$WORK/duo"; then
  passed "DUO is stored with a box that holds its pads and the outline drawn after its check ($*)"
else
  failed "DUO's stored box ($(cat "$WORK/duo_box")) leaves out what it holds: $(grep '^line \|^pad ' "$WORK/duo" | tr '\n' ';')"
fi
# The first pad, put down by the middle of the new symbol's view.
set -- $(awk '$1 == "pad" { print $2, $3; exit }' "$WORK/duo") $(awk '$1 == "origin" { print $2, $3 }' "$WORK/duo")
if [ $# -eq 4 ] && [ $((($1 - $3) / MM)) -ge -20 ] && [ $((($1 - $3) / MM)) -le 20 ] &&
  [ $((($2 - $4) / MM)) -ge -20 ] && [ $((($2 - $4) / MM)) -le 20 ]; then
  passed "DUO's origin stands by its pad, where its view opened ($(($1 - $3)) $(($2 - $4)))"
else
  failed "DUO's pad and origin: $*"
fi

# ---- On a board ---------------------------------------------------------------------------------

NETLIST="$WORK/Road.net"
printf 'Tango netlist\n[\nU1\nDUO\nAMP\n]\n' >"$NETLIST"
new_from_file_menu p document
wait_for 50 "no \"Create New PCB\" dialog" window_named "^Create New PCB$"
xdotool key Return
wait_for 50 "the \"Create New PCB\" dialog stayed" window_gone "^Create New PCB$"
wait_for 100 "no board window" view_shown
find_view
# Zoom level 7 with the mouse over the board: a pad is some 20 pixels.
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool key 7
sleep 0.5  # the view redraws
import_net_from_menu "$NETLIST"
find_dialog "^Net Import Progress$"
xdotool key Return
log_hidden() { ! xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
wait_for 100 "the import log stayed" log_hidden
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view follows the mouse
xdotool key s
find_dialog "^Insert Symbol$"
xdotool mousemove $((D_X + 24)) $((D_Y + 61)) click 1
sleep 0.3  # the row is selected
xdotool mousemove $((D_X + 51)) $((D_Y + 235)) click 1
pick_from "$LIBRARY" 1 || fail "\"Map...\" offered no library"
if poll_for 20 window_named "^Load And Insert Symbol Definition$"; then
  fail "\"Map...\" refused DUO: $(xdotool search --name "^Load And Insert Symbol Definition$" | head -n 1)"
fi
xdotool mousemove $((D_X + 313)) $((D_Y + 274)) click 1
wait_for 50 "\"Place\" left \"Insert Symbol\" open" window_gone "^Insert Symbol$"
PX=$((VX + VW / 2)) PY=$((VY + VH / 2))
# Pixels of copper (neither the black ground, the white cross-hair nor the
# grid's dots) in the 24 by 24 pixels about a screen point.
copper_at() {
  shoot
  count_other $(($1 - 12)) $(($2 - 12)) 24 24 000000 FFFFFF
}
copper_drawn_at() { [ "$(copper_at "$1" "$2")" -gt 60 ]; }
copper_gone_from() { [ "$(copper_at "$1" "$2")" -lt 20 ]; }
click_at "$PX" "$PY"
xdotool key Escape
mouse_off_view
if poll_for 50 copper_drawn_at "$PX" "$PY"; then
  passed "DUO placed on the board stands where the mouse put it down: its pad on the origin at $PX,$PY"
else
  failed "DUO placed at $PX,$PY shows no pad there ($(copper_at "$PX" "$PY") pixels)"
fi
cp "$WORK/shot.png" "$WORK/placed.png"
# Space ("Select") over the pad takes the part up (the pick menu, when one
# opens, answered with its first line): the pointer stays where it was, and
# the part follows the hand.
focus_frame
xdotool mousemove "$PX" "$PY"
sleep 0.3  # the view follows the mouse
xdotool key space
if poll_for 10 pick_menu_shown; then
  xdotool key Return
fi
pointer_near() {
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/') "$1" "$2"
  [ $(($1 - $3)) -ge -20 ] && [ $(($1 - $3)) -le 20 ] && [ $(($2 - $4)) -ge -20 ] && [ $(($2 - $4)) -le 20 ]
}
sleep 0.5  # the part is taken up: the pointer may only move with the hand
if pointer_near "$PX" "$PY"; then
  passed "Space over the placed part's pad leaves the pointer where it was ($PX,$PY)"
else
  failed "Space over the placed part's pad threw the pointer to $(xdotool getmouselocation)"
fi
glide "$PX" "$PY" $((PX + 60)) "$PY"
# What rides on the mouse is the part's outline, not its filled copper.
ghost_at() { [ "$(copper_at "$1" "$2")" -gt 12 ]; }
if poll_for 50 copper_gone_from "$PX" "$PY" && poll_for 50 ghost_at $((PX + 60)) "$PY"; then
  passed "the part taken up follows the hand 60 pixels right"
else
  failed "the part did not follow the hand: $(copper_at "$PX" "$PY") pixels where it stood, $(copper_at $((PX + 60)) "$PY") at the mouse"
fi
xdotool key Escape
exit_without_saving
finish_checks
