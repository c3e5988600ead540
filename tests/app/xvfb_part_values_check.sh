#!/bin/sh
# One value per part, on a private X server: the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 10k and C1 100n of the parts
# library, wired and packaged) opened through the explorer, every step saved
# and listed (pl3_projectgen listing), the Edit menu's Undo and Redo lines
# read by their pixels against the program's own drawing of the text:
#   - "Tools", "Packager...", C1's row, "Edit Package Attributes...", its
#     value 330n, OK, OK: C1 is drawn 330n, one undo step "Edit package
#     attributes" that Backspace and Shift+Backspace undo and redo exactly;
#   - F7 over C1 shows 330n: its value cell, edited at its end (the "n" made
#     a "p"), gives 330p, drawn; the Edit menu reads "Undo Edit symbol
#     attributes", Backspace gives the design back as it was before F7 (330n
#     drawn), Shift+Backspace as after it; Escape closes the dialog;
#   - a rectangle round C1's pins, Ctrl+C, Escape, Ctrl+V, a click lower:
#     the copy is drawn with C1's value, 330p, and no definition is left that
#     no symbol uses;
#   - F8 over R1, its value 22k: drawn 22k, "Undo Edit package attributes",
#     Backspace gives 10k back exactly, Shift+Backspace 22k again;
#   - the packager's value column, R2's 10k typed over with 4k7, OK: drawn
#     4k7, one undo step: Backspace gives the design back as before it (F8's
#     22k kept), Shift+Backspace as after it; F7 over R2 shows 4k7, whose last
#     character made a 9 gives 4k9; then "Schematic", "Copy Page": each copy
#     on page 2 shows the value its original on page 1 shows.
#   Each Undo caption read is followed by Backspace, Shift+Backspace and a
#   listing of each: a caption an older step carries too proves nothing.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_part_values_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_part_values_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_part_values_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_part_values_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
cp "$WORK/listing.0" "$WORK/start"
set -- $(layout_point body C1)
C1X=$1 C1Y=$2
set -- $(layout_point part C1)
PIN1X=$1 PIN1Y=$2
set -- $(layout_point body R1)
R1X=$1 R1Y=$2
set -- $(layout_point body R2)
R2X=$1 R2Y=$2

# ---- The packager's value ---------------------------------------------------------------------
# "Tools" (the menu bar's item 252 pixels in), "Packager..." (its fourth line).
menu_line 252 3
find_dialog "^Packages$"
PACKAGES=$D
# The rows stand in designator order: C1 first.
click_in "$PACKAGES" 60 40
click_in "$PACKAGES" 523 20
edit_value_cell "Edit Package Instance Attributes" 1 all 330n
click_in "$PACKAGES" 523 254
wait_for 100 "\"Packages\" stayed after OK" window_id_gone "$PACKAGES"
saved_as packaged
check_value packaged C1 330n "the packager's value"
check_menu_line 0 "Undo Edit package attributes" "after the packager's value"
undo_redo "the packager's value" start packaged

# ---- F7 over C1: what it shows, one undo step ----------------------------------------------------
key_over "$C1X" "$C1Y" F7
edit_value_cell "Edit Symbol Instance Attributes" 0 end p
saved_as f7
check_value f7 C1 330p "F7 over C1, showing 330n, its n made a p,"
check_menu_line 0 "Undo Edit symbol attributes" "after F7"
undo_redo "F7 over C1" packaged f7
# Escape closes the dialog and changes nothing.
key_over "$R2X" "$R2Y" F7
find_dialog "^Edit Symbol Instance Attributes$"
focus_window "$D"
xdotool key Escape
if poll_for 50 window_id_gone "$D"; then
  passed "Escape closed F7's dialog"
else
  failed "Escape did not close F7's dialog"
  click_in "$D" 369 241
fi
saved_as escaped
same_listing "Escape in F7's dialog" "$WORK/f7" "$WORK/escaped"

# ---- A copy of C1 --------------------------------------------------------------------------------
band $((R1X - 60)) $((PIN1Y - 14)) $((PIN1X + 6 * 1828800 / ZOOM + 8)) $((PIN1Y + 12))
key_over "$C1X" $((C1Y + 30)) ctrl+c
xdotool key Escape
sleep 0.3
key_over "$C1X" $((C1Y + 30)) ctrl+v
set -- $(pointer_at)
glide "$1" "$2" "$1" $(($2 + 60))
xdotool click 1
sleep 0.5
mouse_away
saved_as pasted
NEW=$(awk '$1 == "symbol" && $2 ~ /^C/ && $2 != "C1" { print $2 }' "$WORK/pasted" | head -n 1)
if [ -n "$NEW" ]; then
  check_value pasted "$NEW" 330p "the copy of C1, $NEW,"
else
  failed "the paste placed no capacitor:"
  awk '$1 == "symbol"' "$WORK/pasted"
fi
if awk '$1 == "definition" && $4 == 0 { found = 1 } END { exit !found }' "$WORK/pasted"; then
  failed "the paste left a definition no symbol uses: $(awk '$1 == "definition"' "$WORK/pasted" | tr '\n' ';')"
else
  passed "every definition is used: $(awk '$1 == "definition" { print $3 "(" $4 ")" }' "$WORK/pasted" | tr '\n' ' ')"
fi

# ---- F8 over R1 ----------------------------------------------------------------------------------
key_over "$R1X" "$R1Y" F8
edit_value_cell "Edit Package Instance Attributes" 1 all 22k
saved_as f8
check_value f8 R1 22k "F8 over R1"
check_menu_line 0 "Undo Edit package attributes" "after F8"
undo_redo "F8 over R1" pasted f8

# ---- The packager's value column, then Copy Page ----------------------------------------------
# Rows in designator order: C1, C2, R1, R2; the value column 315 pixels in.
cp "$WORK/redone" "$WORK/before_column"
menu_line 252 3
find_dialog "^Packages$"
PACKAGES=$D
xdotool mousemove $((D_X + 315)) $((D_Y + 40 + 18 * 3))
sleep 0.25
xdotool click --repeat 2 --delay 120 1
sleep 0.5
xdotool key ctrl+a
xdotool type 4k7
xdotool key Return
sleep 0.3
click_in "$PACKAGES" 523 254
wait_for 100 "\"Packages\" stayed after OK" window_id_gone "$PACKAGES"
saved_as column
check_value column R2 4k7 "the packager's value column"
check_menu_line 0 "Undo Edit package attributes" "after the packager's value column"
# The caption alone would be F8's as well: Undo gives back the design as it
# was before the column's edit (F8's 22k stays), Redo as after it.
undo_redo "the packager's value column" before_column column
# F7 over R2 shows the value it draws, 4k7: its last character made a 9
# gives 4k9 (a stale 10k would give 109).
key_over "$R2X" "$R2Y" F7
edit_value_cell "Edit Symbol Instance Attributes" 0 end 9
saved_as column_f7
check_value column_f7 R2 4k9 "F7 over R2 after the packager's value column, its last character made a 9,"
# "Schematic" (158 pixels in), "Copy Page" (its key C).
choose_from_menu 158 Schematic c
mouse_away
saved_as copied
# Each symbol of page 1 and its copy on page 2, by their places: the values match.
awk '$1 == "page" { p = $2 } $1 == "symbol" { at[$2] = $5 " " $6; page[$2] = p }
     $1 == "text" && $3 == "value" { value[$2] = $NF }
     END { for (d in at) print page[d], at[d], value[d] }' "$WORK/copied" | sort >"$WORK/values"
cat "$WORK/values"
awk '$1 == 1 { one[$2 " " $3] = $4 } $1 == 2 { two[$2 " " $3] = $4 }
     END { n = 0; for (k in one) { n++; if (two[k] != one[k]) exit 1 } exit n == 0 }' "$WORK/values" &&
  [ "$(awk '$1 == 2' "$WORK/values" | wc -l)" -eq "$(awk '$1 == 1' "$WORK/values" | wc -l)" ] &&
  passed "each copy on page 2 shows its original's value" ||
  failed "a copy on page 2 shows another value than its original on page 1"
finish_checks
