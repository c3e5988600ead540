#!/bin/sh
# F7 on a board, on a private X server: the README's first board
# (pl3_projectgen firstdesign, its parts valued by its netlist alone) opened
# through the explorer:
#   - F7 over C1's body opens "Edit Symbol Attributes - C1", the dialog
#     naming the part it edits, its list showing the values the netlist
#     gives C1 (ink in the list's first rows); Escape (the keys in its list,
#     no cell being edited) closes it as Cancel does; saved and listed
#     (pl3_projectgen listing and netlist), the board is as it was;
#   - F7 far from every part opens no dialog, and rings the bell (where
#     xkbevd is there to hear it), the board as it was;
#   - F7 over R1's body, its VALUE row's cell (the first; the netlist's 10k) typed over
#     with 22k, OK: saved and listed (pl3_projectgen netlist: the part's own
#     attributes and the netlist's component), R1 and its component both say
#     22k; Backspace (Undo) gives both 10k and the board listed as before F7,
#     Shift+Backspace (Redo) both 22k again.
# The schematic's attribute dialogs are driven by xvfb_part_values_check.sh.
#   usage: xvfb_attributes_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_attributes_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_attributes_escape_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

ITEM=Main
# The top of the attribute list's first row, below its header's lower edge, from the
# dialog's top.
ATTRIBUTE_ROWS_Y=34
open_first_design
watch_bells
mouse_off_view
list_design "$WORK/before"
"$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$WORK/netlist.before" || fail "the netlist could not be read"
set -- $(awk '$1 == "part" && $2 == "C1" { print $3, $4 }' "$WORK/layout")
C1X=$(($(sx "$1") - 9)) C1Y=$(sy "$2")
focus_frame
mouse_seen_at "$C1X" "$C1Y"
xdotool key F7
if within 100 window_named "^Edit Symbol Attributes - C1$"; then
  find_dialog "^Edit Symbol Attributes - C1$"
  passed "F7 over C1's body opened \"Edit Symbol Attributes - C1\""
else
  failed "F7 over C1's body opened no dialog naming C1"
  find_dialog "^Edit Symbol Attributes"
fi
# The list's first two rows, below its header, hold C1's NAME and VALUE.
shoot
rows=$(convert "$WORK/shot.png" -crop 300x34+$((D_X + 12))+$((D_Y + ATTRIBUTE_ROWS_Y)) +repage -colorspace gray \
  -threshold 40% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
if [ "${rows:-0}" -gt 40 ]; then
  passed "the dialog lists the values the netlist gives C1 ($rows pixels of text in its first rows)"
else
  failed "the dialog's list is empty for C1, a part of the netlist (${rows:-0} pixels of text in its first rows)"
fi
focus_window "$D"
xdotool key Escape
if poll_for 50 window_id_gone "$D"; then
  passed "Escape closed the attributes dialog"
else
  failed "Escape did not close the attributes dialog"
  xdotool mousemove $((D_X + 370)) $((D_Y + 241)) click 1
  wait_for 50 "the attributes dialog stayed after Cancel" window_id_gone "$D"
fi
mouse_off_view
save_open_board_again
list_design "$WORK/after"
same_listing "F7 and Escape" "$WORK/before" "$WORK/after"
"$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$WORK/netlist.after" || fail "the netlist could not be read"
same_listing "F7 and Escape (the netlist)" "$WORK/netlist.before" "$WORK/netlist.after"

# F7 far from every part: the view's top left corner, off the board.
bells_before=$(bells_rung)
focus_frame
mouse_seen_at $((VX + 30)) $((VY + 30))
xdotool key F7
if within 30 window_named "^Edit Symbol Attributes"; then
  failed "F7 far from every part opened a dialog"
  find_dialog "^Edit Symbol Attributes"
  focus_window "$D"
  xdotool key Escape
else
  passed "F7 far from every part opened no dialog"
fi
if [ -n "$BELLS" ]; then
  rang() { [ "$(bells_rung)" -gt "$bells_before" ]; }
  if within 50 rang; then
    passed "F7 far from every part rang the bell"
  else
    failed "F7 far from every part rang no bell"
  fi
fi
mouse_off_view
save_open_board_again
list_design "$WORK/far"
same_listing "F7 far from every part" "$WORK/before" "$WORK/far"

# ---- F7 over R1, a new value, Undo and Redo ---------------------------------------------------
# Saved, then the design and its netlist listed: listed_as NAME -> "$WORK/NAME", "$WORK/NAME.netlist".
listed_as() {
  saved_as "$1"
  "$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$WORK/$1.netlist" || fail "the netlist could not be read"
}
# R1's VALUE as the part itself carries it and as its netlist component
# gives it ("-" for none), from a netlist listing: r1_values FILE -> "part component".
r1_values() {
  awk '$2 == "R1" && ($1 == "attributes" || $1 == "component") {
         for (i = 3; i <= NF; i++) { n = index($i, "="); if (toupper(substr($i, 1, n - 1)) == "VALUE") v[$1] = substr($i, n + 1) }
       }
       END { print (v["attributes"] == "" ? "-" : v["attributes"]), (v["component"] == "" ? "-" : v["component"]) }' "$1"
}
# check_r1 NAME VALUE WHAT: passed when R1 and its component both give VALUE.
check_r1() {
  set -- "$1" "$2" "$3" $(r1_values "$WORK/$1.netlist")
  if [ "$4" = "$2" ] && [ "$5" = "$2" ]; then
    passed "$3: R1 and the netlist's R1 both say $2"
  else
    failed "$3: R1 says $4 and the netlist's R1 $5, not both $2:"
    grep ' R1 ' "$WORK/$1.netlist"
  fi
}
set -- $(awk '$1 == "part" && $2 == "R1" { print $3, $4 }' "$WORK/layout")
R1X=$(($(sx "$1") - 9)) R1Y=$(sy "$2")
listed_as unedited
# R1 carries no value of its own until an edit of its attributes gives it one.
[ "$(r1_values "$WORK/unedited.netlist")" = "- 10k" ] && passed "before F7 the netlist's R1 says 10k" ||
  failed "before F7 R1 and the netlist's R1 say $(r1_values "$WORK/unedited.netlist"), not - and 10k"
key_over "$R1X" "$R1Y" F7
edit_value_cell "Edit Symbol Attributes - R1" 0 all 22k
mouse_off_view
listed_as edited
check_r1 edited 22k "F7 over R1, its value 22k"
view_key BackSpace
listed_as undone
# Undo gives back R1 as it was before F7: no value of its own, the netlist's 10k.
[ "$(r1_values "$WORK/undone.netlist")" = "- 10k" ] && passed "Undo of the value: R1 as before F7, the netlist's R1 10k" ||
  failed "Undo of the value: R1 and the netlist's R1 say $(r1_values "$WORK/undone.netlist"), not - and 10k"
same_listing "Undo of F7 over R1" "$WORK/unedited" "$WORK/undone"
view_key shift+BackSpace
listed_as redone
check_r1 redone 22k "Redo of the value"
same_listing "Redo of F7 over R1" "$WORK/edited" "$WORK/redone"
finish_checks
