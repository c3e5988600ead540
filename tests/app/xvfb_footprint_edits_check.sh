#!/bin/sh
# A footprint edited as a designer edits one, on a private X server, each
# edit saved (F2) and the symbol read back from its library by our reader
# before and after (pl3_projectgen pads). The library of pl3_projectgen
# footprint holds the pad stack "Round" and the PCB symbol "SOIC6": six pads
# "1" to "6" on the 1 mm grid, a silkscreen frame, no designator. Opened
# from the explorer:
#   - a pad taken by a click ("Pad - Top Layer" in the menu of what stands
#     there), carried some 3 mm right and 2 mm down (in the 1 mm steps of
#     the footprint's grid) and put down by a click is stored where it
#     was put down and is drawn; Backspace (Undo) puts it back and
#     Shift+Backspace (Redo) moves it again; one put down with Enter, and one
#     carried by Down three times and put down with Enter, are stored where
#     they were put down; one stepped by Right twice, then carried down by
#     the mouse and put down by a click keeps both steps;
#   - a row of pads on the 1 mm grid taken by a rectangle, turned by "." and
#     put down with Enter stands on the grid, turned a quarter, 3 mm apart;
#     taken again by a rectangle, moved by the mouse and put down with
#     Enter, the row moves whole;
#   - "Insert", "Pad..." (the pad library through the open dialog and the
#     explorer) hangs a pad on the mouse: a click puts it down where the
#     mouse stands, and Escape drops the next one;
#   - "Perform DRC" says "No designator has been defined"; "Insert",
#     "Designator Locator" opens no box (no "Error" boxes without end), its
#     text follows the mouse and a click puts it down; the check then no
#     longer says so.
#   usage: xvfb_footprint_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_footprint_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_footprint_edits_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_footprint_edits_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Footprints.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >"$WORK/layout" || fail "no footprint library written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
[ -n "$ORIGINY" ] || fail "the footprint library's view was not printed"
MM=1440000
PAD=555555  # a pad's copper as the symbol editor draws it

# ---- What the saved symbol holds --------------------------------------------------------------

# The symbol read back into "$WORK/NAME": listed NAME.
listed() { "$PROJECTGEN" pads "$LIBRARY" SOIC6 >"$WORK/$1" || fail "the saved symbol could not be read"; }
# The place of the pad of a name in a listing: pad_of NAME FILE -> "x y".
pad_of() { awk -v n="$1" '$1 == "pad" && $5 == n { print $2, $3; exit }' "$WORK/$2"; }
# The listing's lines but those of the named pads, sorted: others FILE NAMES...
others() {
  file=$1
  shift
  awk -v names=" $* " '!($1 == "pad" && index(names, " " $5 " "))' "$WORK/$file" | sort
}
# Screen pixels of a world point of the view.
sx() { echo $((VX + $1 / ZOOM - ORIGINX)); }
sy() { echo $((VY + $1 / ZOOM - ORIGINY)); }

# F2 with the mouse over the view: the symbol is written into its library,
# waited for by the library's time changing, then listed into "$WORK/NAME".
LAST_SAVE=
save_and_list() {
  focus_frame
  xdotool mousemove $((VX + VW - 30)) $((VY + 20))
  sleep 0.2  # a hand's pace: the mouse comes to rest before the key
  xdotool key F2
  saved_anew() { [ "$(stat -c %y "$LIBRARY")" != "$LAST_SAVE" ]; }
  wait_for 100 "F2 did not save the symbol into its library" saved_anew
  LAST_SAVE=$(stat -c %y "$LIBRARY")
  # The library is written whole before it is renamed into place.
  sleep 0.3
  listed "$1"
}
LAST_SAVE=$(stat -c %y "$LIBRARY")

# Pixels of a pad's copper in the 16 by 16 pixels about a screen point, in a
# fresh screenshot.
pad_pixels() {
  shoot
  count_colour $(($1 - 8)) $(($2 - 8)) 16 16 "$PAD"
}
pad_gone_from() { [ "$(pad_pixels "$1" "$2")" -lt 40 ]; }
pad_drawn_at() { [ "$(pad_pixels "$1" "$2")" -ge 120 ]; }

# Takes the pad of a name by a click on it, the menu of what stands there
# answered with its first line ("Pad - Top Layer"), waited for by the pad's
# copper leaving its place (its outline rides on the mouse): take_pad NAME FILE.
take_pad() {
  set -- $(pad_of "$1" "$2")
  TX=$(sx "$1") TY=$(sy "$2")
  focus_frame
  pick_at_until "$TX" "$TY" pad_gone_from "$TX" "$TY" || failed "a click on the pad at $TX,$TY did not take it"
}
# The mouse carried from the pad taken by DX DY millimetres, as a hand
# moves (the last screen point in MX MY).
carry_by() {
  MX=$((TX + $1 * MM / ZOOM)) MY=$((TY + $2 * MM / ZOOM))
  glide "$TX" "$TY" "$MX" "$MY"
}
# Whether the pad of a name moved from its place in FROM to its place in
# FILE by exactly DX DY units: moved_exactly NAME FROM FILE DX DY.
moved_exactly() {
  set -- "$1" "$2" "$3" "$4" "$5" $(pad_of "$1" "$2") $(pad_of "$1" "$3")
  [ "$#" -eq 9 ] && [ "$8" -eq $(($6 + $4)) ] && [ "$9" -eq $(($7 + $5)) ]
}
# The move of the pad of a name from FROM to FILE, in units: "dx dy".
move_of() {
  set -- $(pad_of "$1" "$2") $(pad_of "$1" "$3")
  [ "$#" -eq 4 ] && echo $(($3 - $1)) $(($4 - $2))
}
# A selection carried with the cursor in a footprint moves in steps of its
# grid (1 mm): whether the pad of a name moved from FROM to FILE by whole
# steps, within one step of DX DY millimetres: moved_by NAME FROM FILE DX DY.
GRID_STEP=$MM
moved_by() {
  set -- $(move_of "$1" "$2" "$3") "$4" "$5"
  [ "$#" -eq 4 ] || return 1
  [ $(($1 % GRID_STEP)) -eq 0 ] && [ $(($2 % GRID_STEP)) -eq 0 ] || return 1
  ex=$(($1 - $3 * MM)) ey=$(($2 - $4 * MM))
  [ "${ex#-}" -le "$GRID_STEP" ] && [ "${ey#-}" -le "$GRID_STEP" ]
}
# The pad of a name is drawn where FILE stores it: stored_where_drawn NAME FILE.
stored_where_drawn() {
  set -- $(pad_of "$1" "$2")
  [ "$#" -eq 2 ] && pad_drawn_at "$(sx "$1")" "$(sy "$2")"
}
# Every other line of FILE as in FROM (the pads not named, the lines).
others_kept() {
  from=$1 file=$2
  shift 2
  [ "$(others "$from" "$@")" = "$(others "$file" "$@")" ]
}

start_xvfb
start_program

# File, Open General..., the library, and its second item, "SOIC6".
open_explorer "$LIBRARY"
EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
focus_window "$EXPLORER"
wait_for 100 "the explorer's list is not drawn ready for keys" explorer_ready
xdotool key Down
wait_for 50 "Down selected no row of the explorer" explorer_row_selected
xdotool key Down
sleep 0.3  # the selection follows Down before Return
xdotool key Return
wait_for 100 "the explorer stayed" explorer_gone
wait_for 100 "no symbol window after the explorer" view_shown
find_view
mouse_off_view
listed before
set -- $(pad_of 1 before)
if pad_drawn_at "$(sx "$1")" "$(sy "$2")"; then
  passed "SOIC6 opened from the explorer with its pads drawn where the library places them"
else
  fail "SOIC6 shows no pad 1 at $(sx "$1"),$(sy "$2") ($(pad_pixels "$(sx "$1")" "$(sy "$2")") pixels)"
fi
cp "$WORK/shot.png" "$WORK/opened.png"

# ---- A pad moved, put down by a click; Undo and Redo --------------------------------------------

take_pad 1 before
carry_by 3 2
xdotool click 1
mouse_off_view
save_and_list clicked
if moved_by 1 before clicked 3 2 && others_kept before clicked 1 && stored_where_drawn 1 clicked; then
  passed "pad 1 put down by a click some 3 mm right and 2 mm down is stored there ($(move_of 1 before clicked)), where it is drawn; the rest as it was"
else
  failed "pad 1 put down by a click 3 mm right and 2 mm down is stored at $(pad_of 1 clicked) (from $(pad_of 1 before))"
fi
focus_frame
xdotool mousemove $((VX + VW - 30)) $((VY + 20))
sleep 0.2  # a hand's pace
xdotool key BackSpace
save_and_list undone
if moved_exactly 1 before undone 0 0 && others_kept before undone 1; then
  passed "Undo puts pad 1 back where it stood"
else
  failed "after Undo pad 1 is stored at $(pad_of 1 undone), not $(pad_of 1 before)"
fi
focus_frame
xdotool key shift+BackSpace
save_and_list redone
if moved_exactly 1 clicked redone 0 0 && others_kept before redone 1; then
  passed "Redo moves pad 1 again"
else
  failed "after Redo pad 1 is stored at $(pad_of 1 redone), not $(pad_of 1 clicked)"
fi

# ---- Enter, and Down three times and Enter ------------------------------------------------------

take_pad 2 redone
carry_by -2 0
focus_frame
xdotool key Return
mouse_off_view
save_and_list entered
if moved_by 2 redone entered -2 0 && others_kept redone entered 2 && stored_where_drawn 2 entered; then
  passed "pad 2 put down by Enter some 2 mm left is stored there ($(move_of 2 redone entered)), where it is drawn"
else
  failed "pad 2 put down by Enter is stored at $(pad_of 2 entered) (from $(pad_of 2 redone), 2 mm left wanted)"
fi

take_pad 3 entered
focus_frame
for key in Down Down Down; do
  xdotool key "$key"
  sleep 0.3  # a person's pace between the keys
done
xdotool key Return
save_and_list keyed
set -- $(pad_of 3 entered) $(pad_of 3 keyed)
if [ "$#" -eq 4 ] && [ "$3" -eq "$1" ] && [ "$4" -gt "$2" ] && others_kept entered keyed 3; then
  passed "pad 3 carried down by three Down keys and put down by Enter is stored $((($4 - $2) * 1000 / MM)) microns lower"
else
  failed "pad 3 carried by Down three times is stored at $(pad_of 3 keyed) (from $(pad_of 3 entered))"
fi

# Right twice, then the hand: the keys' steps stay, and the mouse carries the
# pad on from where the keys left it (the pointer went with them), 2 mm down,
# to the click. Straight down from there: the pad stands exactly two steps
# right of where it was taken.
take_pad 3 keyed
focus_frame
set -- $(pointer_at)
for key in Right Right; do
  xdotool key "$key"
  sleep 0.3  # a person's pace between the keys
done
pointer_right_of() { set -- $(pointer_at) "$1"; [ "$1" -gt "$3" ]; }
poll_for 30 pointer_right_of "$1"
set -- $(pointer_at) "$1" "$2"
TX=$1 TY=$2
if [ "$TX" -gt "$3" ]; then
  passed "Right twice took the pointer with the pad in hand ($3,$4 to $TX,$TY)"
else
  failed "Right twice left the pointer at $TX,$TY (from $3,$4)"
fi
carry_by 0 2
xdotool click 1
mouse_off_view
save_and_list stepped
set -- $(move_of 3 keyed stepped)
if [ "$#" -eq 2 ] && [ "$1" -eq $((2 * GRID_STEP)) ] && [ $(($2 % GRID_STEP)) -eq 0 ] && [ "$2" -ge $((2 * MM - GRID_STEP)) ] &&
  [ "$2" -le $((2 * MM + GRID_STEP)) ] && others_kept keyed stepped 3; then
  passed "pad 3 stepped right twice, then carried 2 mm down by the mouse and put down by a click, keeps the two steps ($1 $2)"
else
  failed "pad 3 stepped right twice, then carried by the mouse, is stored at $(pad_of 3 stepped) (from $(pad_of 3 keyed), $((2 * GRID_STEP)) right and some 2 mm down wanted)"
fi

# ---- A row turned: a rectangle, "." and Enter ---------------------------------------------------

# The pads 6, 5 and 4 stand on the 1 mm grid as the library placed them.
set -- $(pad_of 6 stepped) $(pad_of 5 stepped) $(pad_of 4 stepped)
lx=$1 rx=$1 ty=$2 by=$2
for v in "$3" "$5"; do [ "$v" -lt "$lx" ] && lx=$v; [ "$v" -gt "$rx" ] && rx=$v; done
for v in "$4" "$6"; do [ "$v" -lt "$ty" ] && ty=$v; [ "$v" -gt "$by" ] && by=$v; done
RX0=$(($(sx "$lx") - 25)) RY0=$(($(sy "$ty") - 25)) RX1=$(($(sx "$rx") + 25)) RY1=$(($(sy "$by") + 25))
focus_frame
xdotool mousemove "$RX0" "$RY0"
sleep 0.3  # a hand's pace before the drag
xdotool mousedown 1
glide "$RX0" "$RY0" "$RX1" "$RY1"
xdotool mouseup 1
wait_for 50 "the rectangle took no pad of the row" pad_gone_from "$(sx "$1")" "$(sy "$2")"
focus_frame
xdotool key period
sleep 0.5  # the turn is drawn as a ghost; Enter puts it down
xdotool key Return
save_and_list turned
awk '$1 == "pad" && ($5 == 4 || $5 == 5 || $5 == 6)' "$WORK/turned" >"$WORK/turned_row"
on_grid=$(awk -v mm="$MM" '$2 % mm == 0 && $3 % mm == 0 && $9 % 90 == 0 && $9 != 0' "$WORK/turned_row" | wc -l)
rows=$(awk '{ print $3 }' "$WORK/turned_row" | sort -u | wc -l)
span=$(awk 'NR == 1 { lo = hi = $2 } { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 } END { print hi - lo }' "$WORK/turned_row")
if [ "$on_grid" -eq 3 ] && [ "$rows" -eq 1 ] && [ "$span" -eq $((6 * MM)) ] && others_kept stepped turned 4 5 6; then
  passed "pads 6, 5 and 4 turned by \".\" stand on the 1 mm grid, a quarter turned, in one row 3 mm apart"
else
  failed "pads 6, 5 and 4 turned by \".\" are stored as: $(tr '\n' ';' <"$WORK/turned_row") (on the 1 mm grid: $on_grid)"
fi

# ---- The turned row moved: a rectangle, the mouse and Enter -------------------------------------

set -- $(pad_of 6 turned) $(pad_of 5 turned) $(pad_of 4 turned)
lx=$1 rx=$1 ty=$2 by=$2
for v in "$3" "$5"; do [ "$v" -lt "$lx" ] && lx=$v; [ "$v" -gt "$rx" ] && rx=$v; done
for v in "$4" "$6"; do [ "$v" -lt "$ty" ] && ty=$v; [ "$v" -gt "$by" ] && by=$v; done
RX0=$(($(sx "$lx") - 25)) RY0=$(($(sy "$ty") - 25)) RX1=$(($(sx "$rx") + 25)) RY1=$(($(sy "$by") + 25))
focus_frame
xdotool mousemove "$RX0" "$RY0"
sleep 0.3  # a hand's pace before the drag
xdotool mousedown 1
glide "$RX0" "$RY0" "$RX1" "$RY1"
xdotool mouseup 1
wait_for 50 "the rectangle took no pad of the row" pad_gone_from "$(sx "$1")" "$(sy "$2")"
set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
TX=$1 TY=$2
carry_by 0 4
focus_frame
xdotool key Return
mouse_off_view
save_and_list row
step=$(move_of 6 turned row)
if moved_by 6 turned row 0 4 && [ "$(move_of 5 turned row)" = "$step" ] && [ "$(move_of 4 turned row)" = "$step" ] &&
  [ "$(others turned 6 5 4 | grep '^pad')" = "$(others row 6 5 4 | grep '^pad')" ] && stored_where_drawn 5 row; then
  passed "the row taken by a rectangle (the frame's line it crosses with it), moved some 4 mm down and put down by Enter moves whole ($step)"
else
  failed "the row's pads are stored at $(pad_of 6 row); $(pad_of 5 row); $(pad_of 4 row) (from $(pad_of 6 turned); $(pad_of 5 turned); $(pad_of 4 turned), 4 mm down wanted)"
fi

# ---- Insert, Pad...: a click puts it down, Escape drops it --------------------------------------

PADS="$WORK/Pads.p3l"
"$PROJECTGEN" padlibrary "$PADS" Round >/dev/null || fail "no pad library written"
insert_pad() { insert_pad_from "$PADS"; }
count_pads() { grep -c '^pad ' "$WORK/$1"; }
PX=$((VX + VW / 2)) PY=$((VY + VH - 60))
insert_pad
TX=$((PX - 40)) TY=$((PY - 20))
xdotool mousemove "$TX" "$TY"
MX=$PX MY=$PY
glide "$TX" "$TY" "$MX" "$MY"
wait_for 50 "no pad rides on the mouse after \"Pad...\"" crosshair_near "$MX" "$MY"
xdotool click 1
poll_for 50 pad_drawn_at "$MX" "$MY" || failed "the click drew no pad where the mouse stood"
glide "$MX" "$MY" $((MX + 60)) $((MY - 30))
sleep 0.3  # the mouse moves on alone: no pad may follow it
save_and_list inserted
set -- $(grep '^pad ' "$WORK/inserted" | grep ' name - ' | head -n 1)
if [ "$(count_pads inserted)" -eq $(($(count_pads row) + 1)) ] && [ "$#" -ge 3 ] &&
  [ "$(sx "$2")" -ge $((PX - 9)) ] && [ "$(sx "$2")" -le $((PX + 9)) ] &&
  [ "$(sy "$3")" -ge $((PY - 9)) ] && [ "$(sy "$3")" -le $((PY + 9)) ]; then
  passed "\"Insert\", \"Pad...\" and a click put the pad down where the mouse stood ($(sx "$2"),$(sy "$3"))"
else
  failed "after \"Pad...\" and a click at $PX,$PY the symbol holds $(count_pads inserted) pads: $(grep ' name - ' "$WORK/inserted" | tr '\n' ';')"
fi
insert_pad
glide $((PX - 40)) "$PY" $((PX - 90)) $((PY - 40))
focus_frame
xdotool key Escape
sleep 0.5  # Escape drops the pad: nothing is left to wait for
save_and_list escaped
if [ "$(count_pads escaped)" -eq "$(count_pads inserted)" ] && pad_gone_from $((PX - 90)) $((PY - 40)); then
  passed "Escape dropped the next pad: nothing was added"
else
  failed "after Escape the symbol holds $(count_pads escaped) pads ($(count_pads inserted) before)"
fi

# ---- The designator locator ---------------------------------------------------------------------

# "DRC", "Perform DRC" (Shift+F9): the results answered with Return.
check_library_item
save_and_list unchecked
if grep -qx "check No designator has been defined" "$WORK/unchecked"; then
  passed "the check of the symbol without a designator says \"No designator has been defined\""
else
  failed "the check of the symbol without a designator says: $(grep '^check' "$WORK/unchecked" | tr '\n' ';')"
fi
DX=$((VX + VW / 2)) DY=$((VY + 40))
xdotool mousemove "$DX" "$DY"
alt_menu i d
# Boxes that open without end would be there within a second or two.
sleep 2
errors=$(xdotool search --name "^Error$" 2>/dev/null | wc -l)
if [ "$errors" -eq 0 ]; then
  passed "\"Insert\", \"Designator Locator\" opened no \"Error\" box"
else
  fail "\"Insert\", \"Designator Locator\" opened $errors \"Error\" boxes"
fi
ghost_near() {
  shoot
  [ "$(count_other $(($1 - 30)) $(($2 - 20)) 60 40 000000 FFFFFF)" -gt 4 ]
}
glide "$DX" "$DY" $((DX + 40)) $((DY + 20))
DX=$((DX + 40)) DY=$((DY + 20))
if within 50 ghost_near "$DX" "$DY"; then
  passed "the designator locator follows the mouse"
else
  failed "nothing follows the mouse after \"Designator Locator\""
fi
xdotool click 1
sleep 0.5  # the click puts it down; the check reads it from the saved symbol
save_and_list designated
if grep -q '^designator ' "$WORK/designated"; then
  set -- $(grep '^designator ' "$WORK/designated")
  passed "the click put the designator locator down and it is stored ($2 $3)"
  # On the grid point under the cross-hair, as pads and lines are put down.
  if [ $(($2 % MM)) -eq 0 ] && [ $(($3 % MM)) -eq 0 ]; then
    passed "the designator locator stands on the 1 mm grid"
  else
    failed "the designator locator is stored off the grid ($2 $3)"
  fi
else
  failed "no designator locator stored after the click"
fi
check_library_item
save_and_list checked
if grep -q '^designator ' "$WORK/checked" && ! grep -qx "check No designator has been defined" "$WORK/checked"; then
  passed "with its locator the check no longer says \"No designator has been defined\""
else
  failed "after the locator the check says: $(grep '^check' "$WORK/checked" | tr '\n' ';')"
fi

finish_checks
