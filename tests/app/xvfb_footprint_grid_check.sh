#!/bin/sh
# Pads of a footprint held, stepped and turned on its 1 mm grid, on a private
# X server, each edit saved (F2) and the symbol read back by our reader
# (pl3_projectgen pads) before and after. The library of pl3_projectgen
# footprint holds "SOIC6": six pads "1" to "6" on the 1 mm grid.
#   - nothing in hand, Right and Down move the pointer one grid step (1 mm);
#   - a pad taken by a click beside its middle: the cross-hair stands at the
#     mouse pointer, on the pad's middle;
#   - the pad in hand, Right twice and Enter: it moved exactly 2 mm right;
#   - a pad carried some 3 mm right and 2 mm down by the mouse and put down
#     by a click stands on the 1 mm grid, some 3 and 2 mm away;
#   - a pad taken and turned by "." then put down by Enter turns in place;
#     one carried 2 mm down by the mouse, turned and put down by a click
#     stands 2 mm down, turned, its middle where the cross-hair was; Undo
#     puts it back.
#   usage: xvfb_footprint_grid_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_footprint_grid_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_footprint_grid_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_footprint_grid_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

LIBRARY="$WORK/Footprints.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >"$WORK/layout" || fail "no footprint library written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
[ -n "$ORIGINY" ] || fail "the footprint library's view was not printed"
MM=1440000
PAD=555555  # a pad's copper as the symbol editor draws it

listed() { "$PROJECTGEN" pads "$LIBRARY" SOIC6 >"$WORK/$1" || fail "the saved symbol could not be read"; }
pad_of() { awk -v n="$1" '$1 == "pad" && $5 == n { print $2, $3; exit }' "$WORK/$2"; }
angle_of() { awk -v n="$1" '$1 == "pad" && $5 == n { print $9; exit }' "$WORK/$2"; }
move_of() {
  set -- $(pad_of "$1" "$2") $(pad_of "$1" "$3")
  [ "$#" -eq 4 ] && echo $(($3 - $1)) $(($4 - $2))
}
# The listing's pad lines but those of the named pads: others FILE NAMES...
others() {
  file=$1
  shift
  awk -v names=" $* " '$1 == "pad" && !index(names, " " $5 " ")' "$WORK/$file" | sort
}
others_kept() {
  from=$1 file=$2
  shift 2
  [ "$(others "$from" "$@")" = "$(others "$file" "$@")" ]
}
sx() { echo $((VX + $1 / ZOOM - ORIGINX)); }
sy() { echo $((VY + $1 / ZOOM - ORIGINY)); }

LIBRARY_SAVED=$(stat -c %y "$LIBRARY")
save_and_list() {
  save_library_item
  listed "$1"
  echo "listed $1:"
  grep '^pad ' "$WORK/$1" | sed 's/^/  /'
}
pad_pixels() {
  shoot
  count_colour $(($1 - 8)) $(($2 - 8)) 16 16 "$PAD"
}
pad_gone_from() { [ "$(pad_pixels "$1" "$2")" -lt 40 ]; }
# Takes the pad of a name by a click DX DY pixels from its middle, waited
# for by its copper leaving its place: take_pad NAME FILE [DX DY].
take_pad() {
  set -- "$1" "$2" "${3:-0}" "${4:-0}" $(pad_of "$1" "$2")
  TX=$(sx "$5") TY=$(sy "$6")
  focus_frame
  pick_at_until $((TX + $3)) $((TY + $4)) pad_gone_from "$TX" "$TY" || failed "a click on pad $1 did not take it"
}
on_grid() { set -- $(pad_of "$1" "$2"); [ "$#" -eq 2 ] && [ $(($1 % MM)) -eq 0 ] && [ $(($2 % MM)) -eq 0 ]; }
# The one vertical and one horizontal cross-hair line nearest a screen point,
# in the last screenshot: "x y", empty when none is drawn.
crosshair_at() {
  column=$(convert "$WORK/shot.png" -crop "${VW}x1+${VX}+$((VY + VH - 3))" +repage txt:- 2>/dev/null |
    awk -F'[,:]' '/#FFFFFF/ { print $1 }' | head -n 1)
  row=$(convert "$WORK/shot.png" -crop "1x${VH}+$((VX + VW - 3))+${VY}" +repage txt:- 2>/dev/null |
    awk -F'[,:]' '/#FFFFFF/ { print $2 }' | head -n 1)
  [ -n "$column" ] && [ -n "$row" ] && echo $((VX + column)) $((VY + row))
}

# The pad of a name turned between FROM and FILE and moved by exactly "DX DY",
# the other pads kept: turned_by NAME FROM FILE "DX DY" WHAT.
turned_by() {
  a0=$(angle_of "$1" "$2") a1=$(angle_of "$1" "$3")
  if [ "$(move_of "$1" "$2" "$3")" = "$4" ] && [ "$a0" != "$a1" ] && others_kept "$2" "$3" "$1"; then
    passed "$5 ($a0 to $a1 degrees, moved $4)"
  else
    failed "$5: moved by $(move_of "$1" "$2" "$3") ($4 wanted), its angle $a0 to $a1"
  fi
}

start_xvfb
start_program
open_explorer "$LIBRARY"
open_second_explorer_item
wait_for 100 "no symbol window after the explorer" view_shown
find_view
listed before
STEP=$((MM / ZOOM))  # the pixels of one grid step

# ---- Nothing in hand: the arrows step one grid step ----------------------------------------------

set -- $(pad_of 1 before)
EX=$(($(sx "$1") + 5 * STEP)) EY=$(($(sy "$2") - 4 * STEP))
focus_frame
mouse_seen_at "$EX" "$EY"
pointer_moved() { [ "$(pointer_at)" != "$1 $2" ]; }
pointer_still() {
  still_from=$(pointer_at)
  sleep 0.1
  [ "$(pointer_at)" = "$still_from" ]
}
# One key from where the pointer stands: the step after the pointer moved.
key_step() {
  set -- "$1" $(pointer_at)
  xdotool key "$1"
  poll_for 30 pointer_moved "$2" "$3"
  # The pointer is set once per key: it stands where the key put it.
  within 10 pointer_still
  set -- $(pointer_at) "$2" "$3"
  echo $(($1 - $3)) $(($2 - $4))
}
# The first keys bring the cursor onto the grid; the next ones step on it.
key_step Right >/dev/null
key_step Down >/dev/null
right=$(key_step Right) down=$(key_step Down)
one_step() { [ "$1" -ge "$STEP" ] && [ "$1" -le $((STEP + 1)) ]; }
if [ "${right#* }" -eq 0 ] && one_step "${right% *}" && [ "${down% *}" -eq 0 ] && one_step "${down#* }"; then
  passed "with nothing in hand Right and Down moved the pointer one 1 mm step ($right, $down pixels)"
else
  failed "with nothing in hand Right moved the pointer by $right and Down by $down pixels ($STEP or $((STEP + 1)) a step wanted)"
fi

# ---- A pad taken beside its middle: the cross-hair stands at the pointer ------------------------

take_pad 1 before 4 3
# The view draws the cross-hair where the pick took the cursor.
crosshair_on_pointer() {
  shoot
  set -- $(pointer_at) $(crosshair_at)
  [ "$#" -eq 4 ] && [ "$1" -ge $(($3 - 1)) ] && [ "$1" -le $(($3 + 1)) ] && [ "$2" -ge $(($4 - 1)) ] && [ "$2" -le $(($4 + 1)) ]
}
within 30 crosshair_on_pointer
set -- $(pointer_at) $(crosshair_at)
if [ "$#" -eq 4 ] && [ "${1}" -ge $(($3 - 1)) ] && [ "$1" -le $(($3 + 1)) ] && [ "$2" -ge $(($4 - 1)) ] && [ "$2" -le $(($4 + 1)) ]; then
  passed "after the pick the cross-hair stands at the pointer ($3,$4)"
else
  failed "after the pick the cross-hair stands at ${3:-?},${4:-?} and the pointer at $1,$2"
fi

# ---- The pad in hand: Right twice steps 2 mm -----------------------------------------------------

focus_frame
xdotool key Right
sleep 0.3  # a person's pace between the keys
xdotool key Right
sleep 0.3
xdotool key Return
save_and_list keyed
if [ "$(move_of 1 before keyed)" = "$((2 * MM)) 0" ] && others_kept before keyed 1; then
  passed "pad 1 in hand stepped by Right twice and put down by Enter moved 2 mm right"
else
  failed "pad 1 in hand stepped by Right twice moved by $(move_of 1 before keyed) (2 mm right, $((2 * MM)) 0, wanted)"
fi

# ---- A pad carried by the mouse lands on the grid ------------------------------------------------

take_pad 2 keyed
MX=$((TX + 3 * STEP + STEP / 3)) MY=$((TY + 2 * STEP - STEP / 4))
glide "$TX" "$TY" "$MX" "$MY"
xdotool click 1
xdotool mousemove $((VX + VW - 30)) $((VY + 20))
save_and_list carried
set -- $(move_of 2 keyed carried)
if on_grid 2 carried && [ "$#" -eq 2 ] && [ "$1" -eq $((3 * MM)) ] && [ "$2" -eq $((2 * MM)) ] &&
  others_kept keyed carried 2; then
  passed "pad 2 carried some 3 mm right and 2 mm down and put down by a click stands on the 1 mm grid ($*)"
else
  failed "pad 2 carried some 3 mm right and 2 mm down is stored at $(pad_of 2 carried), moved by $* (3 mm and 2 mm on the 1 mm grid wanted)"
fi

# ---- A pad turned by "." turns in place ---------------------------------------------------------

take_pad 3 carried 3 -4
focus_frame
# Enter puts the turned pad down: the program takes the keys in the order
# they come, and the ghost shows nothing to wait on until the mouse moves.
xdotool key period
xdotool key Return
save_and_list turned
turned_by 3 carried turned "0 0" "pad 3 taken, turned by \".\" and put down by Enter turns in place"

take_pad 4 turned
MX=$TX MY=$((TY + 2 * STEP))
glide "$TX" "$TY" "$MX" "$MY"
focus_frame
xdotool key period
xdotool mousemove "$MX" "$MY" click 1
xdotool mousemove $((VX + VW - 30)) $((VY + 20))
save_and_list carried_turned
turned_by 4 turned carried_turned "0 $((2 * MM))" "pad 4 carried 2 mm down, turned by \".\" and put down by a click stands 2 mm down, turned"

# Undo (Backspace) gives the pads back as they stood before that step.
focus_frame
mouse_seen_at $((VX + VW - 30)) $((VY + 20))
xdotool key BackSpace
save_and_list undone
if [ "$(others turned)" = "$(others undone)" ]; then
  passed "Undo puts pad 4 back where it stood, unturned"
else
  failed "after Undo the pads are not as before the turn: pad 4 at $(pad_of 4 undone), $(angle_of 4 undone) degrees"
fi

finish_checks
