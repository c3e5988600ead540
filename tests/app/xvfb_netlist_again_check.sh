#!/bin/sh
# A board's netlist read again, as a designer does it from a fresh account on
# a private X server, checked by the pixels of screenshots and by the saved
# board listed with pl3_projectgen (listing and netlist) before and after:
#   - a new board; "Nets", "Import Net", "Tango..." reads the install
#     folder's "Examples/First Design.net"; "s" maps C1 to CAP and R1 to RES
#     ("Map all" Yes gives R2 the same) and places the three parts; a track
#     joins R1 and R2; "File", "Save As..." writes the project;
#   - "Nets", "Re-import Current Netlist": the import log holds its two lines
#     and no warning, the ratsnest is drawn as before, the six pads stand
#     where they stood, the mapping log is
#     written in the output folder a first start names (made by the import),
#     and the board saved again lists as before;
#   - "Import Net" of the same file: "File", "Close" asks whether to save the
#     board, Yes saves it, and it lists as before;
#   - the board opened again from the recently-used list and its netlist
#     read again: it lists as before;
#   - net editing on, R1 taken by a rectangle and copied with Insert, put
#     down: the new part joins the netlist; Undo takes it off the board and
#     out of the netlist ("s" then lists nothing unplaced), Redo brings both
#     back, Undo again: the board saved lists as before;
#   - "Import Net" of the netlist with R2's value changed: the parts stay, and
#     R2's own attributes (what the bill of materials reads) take the value.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_netlist_again_check.png in OUTPUT_DIR.
#   usage: xvfb_netlist_again_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program (with the projectgen of its build) is used when it has
# been built; either is installed as the README's run command installs it.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_netlist_again_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_netlist_again_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release
install_program "$PL3"
LIBRARY="$INSTALL/Libraries/Parts.p3l"
NETLIST="$INSTALL/Examples/First Design.net"

start_xvfb
# A fresh account: an empty home beside the fresh configuration.
export HOME="$WORK/home"
mkdir -p "$HOME"
PROJECT="$HOME/Pelmora3/Projects/First.p3p" ITEM=Main
MAPPINGS="$HOME/Pelmora3/Output/pl3_mappings.txt"
start_program

# The saved board listed: "$WORK/listing.NAME" and "$WORK/netlist.NAME".
list_board() {
  list_design "$WORK/listing.$1"
  "$PROJECTGEN" netlist "$PROJECT" "$ITEM" >"$WORK/netlist.$1" || fail "the saved netlist could not be read"
}
# The board and its netlist saved and listed as NAME, against the first
# listing: saved_as_first WHAT NAME.
saved_as_first() {
  save_open_board_again
  list_board "$2"
  same_listing "$1" "$WORK/listing.first" "$WORK/listing.$2"
  same_listing "$1 (the netlist)" "$WORK/netlist.first" "$WORK/netlist.$2"
}
# The through pads' discs in the view, one line "x y" each (left to right).
pads() { colour_blobs 7F007F 9 40; }

# ---- The import log ---------------------------------------------------------------------------
progress_shown() { xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
progress_hidden() { ! progress_shown; }
# Waits for the import log, reads its rows (LX LY LW: the list's inside)
# and closes it with Enter.
read_import_log() {
  wait_for 150 "no \"Net Import Progress\" dialog" progress_shown
  sleep 1
  shoot
  LOG=$(xdotool search --onlyvisible --name "^Net Import Progress$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$LOG" | sed 's/^/D_/')"
  LX=$((D_X + 14)) LY=$((D_Y + 12)) LW=$((D_WIDTH - 40))
  # Warnings are written in navy (their tag's colour), smoothed at the edges.
  NAVY=$(convert "$WORK/shot.png" -crop "${LW}x80+${LX}+${LY}" +repage -fuzz 25% -fill black +opaque "#000080" \
    -fill white -opaque "#000080" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  # The rows below the last one expected are white.
  BELOW=$(count_colour "$LX" $((LY + 16 * $1 + 8)) "$LW" 40 FFFFFF)
  focus_window "$LOG"
  xdotool key Return
  wait_for 100 "the import log stayed after Enter" progress_hidden
}
# "$1" rows and not a warning among them.
check_import_log() {
  if [ "${NAVY:-1}" -eq 0 ] && [ "${BELOW:-0}" -ge $((LW * 40 * 95 / 100)) ]; then
    passed "$2: the import log holds its $1 lines and no warning"
  else
    failed "$2: the import log shows more ($NAVY warning pixels, $BELOW white below line $1)"
  fi
}

# ---- A board from the netlist ------------------------------------------------------------------
new_board
xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
sleep 0.5
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3
xdotool key 7
sleep 0.4
import_net_from_menu "$NETLIST"
read_import_log 1
check_import_log 1 "the first import"

place_first_design_parts 120
xdotool key Escape
sleep 0.3
mouse_off_view
shoot
pads >"$WORK/pads.first"
set -- $(cat "$WORK/pads.first")
[ $# -eq 12 ] || fail "the three parts are not on the board: $(tr '\n' ' ' <"$WORK/pads.first")"
# Left to right: R1's pads, C1's, R2's.
R12X=$3 R12Y=$4 R21X=$9 R21Y=${10}
choose_insert t
click_track "$R12X" "$R12Y" "$R21X" "$R21Y"
xdotool key Escape
sleep 0.3
mouse_off_view
open_save_dialog
xdotool type --delay 10 "~/Pelmora3/Projects/First.p3p"
xdotool key Return
two_save_windows() { [ "$(xdotool search --name "^Save As$" 2>/dev/null | wc -l)" -ge 2 ]; }
within 50 two_save_windows && xdotool key Return
within 50 window_focused "^Save PCB As$" || fail "no name asked for the board"
xdotool key ctrl+a
xdotool type --delay 10 "$ITEM"
xdotool key Return
wait_for 100 "no project written holding the board" board_reads_back "$PROJECT" "$ITEM"
list_board first
cat "$WORK/listing.first" "$WORK/netlist.first"
if [ "$(grep -c '^symbol ' "$WORK/listing.first")" -eq 3 ] && [ "$(grep -c '^mapped ' "$WORK/netlist.first")" -eq 3 ] &&
  "$PROJECTGEN" tracks "$PROJECT" "$ITEM" | grep -q '^track '; then
  passed "the saved board holds the three parts, mapped, and the track"
else
  failed "the saved board does not hold three mapped parts and a track"
fi

# ---- Re-import Current Netlist --------------------------------------------------------------------
# The ratsnest's white lines of the nets the track leaves open (VOUT, GND),
# counted in the view with the mouse off it.
ratsnest_white() { count_colour "$VX" "$VY" "$VW" "$VH" FFFFFF; }
mouse_off_view
shoot
RATS_BEFORE=$(ratsnest_white)
# "Nets", "Re-import Current Netlist" and the import log read: reimport WHAT.
reimport() {
  choose_from_menu 403 Nets r
  read_import_log 2
  check_import_log 2 "$1"
}
reimport "Re-import Current Netlist"
mouse_off_view
ratsnest_back() {
  shoot
  [ "$(ratsnest_white)" -ge $((RATS_BEFORE / 2)) ]
}
if [ "$RATS_BEFORE" -gt 30 ] && poll_for 50 ratsnest_back; then
  passed "the ratsnest is drawn after the netlist is read again ($(ratsnest_white) white pixels, $RATS_BEFORE before)"
else
  failed "the ratsnest is not drawn after the netlist is read again ($(ratsnest_white) white pixels, $RATS_BEFORE before)"
fi
pads >"$WORK/pads.again"
if cmp -s "$WORK/pads.first" "$WORK/pads.again"; then
  passed "the six pads stand where they stood"
else
  failed "the pads moved or went: $(tr '\n' ' ' <"$WORK/pads.again")"
fi
if [ -f "$MAPPINGS" ] && [ "$(tr -d '\r' <"$MAPPINGS" | sort | tr '\n' ' ')" = "C1 R1 R2 " ]; then
  passed "the mapping log names the three parts in the output folder a first start named"
else
  failed "no mapping log of the three parts at $MAPPINGS"
fi
saved_as_first "Re-import Current Netlist" again

# ---- Import Net of the same file, then Close --------------------------------------------------------
import_net_from_menu "$NETLIST"
read_import_log 1
check_import_log 1 "Import Net of the same file"
open_file_menu document
xdotool key c
if within 50 window_named "^Pelmora3$"; then
  passed "Close after the import asks whether to save the board"
  answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || failed "the question stayed after Enter"
else
  failed "Close after the import asked nothing"
fi
poll_for 100 no_window_named "^Pelmora3$"
list_board imported
same_listing "Import Net of the same file, saved at Close" "$WORK/listing.first" "$WORK/listing.imported"
same_listing "Import Net of the same file (the netlist)" "$WORK/netlist.first" "$WORK/netlist.imported"

# ---- Opened again, read again ------------------------------------------------------------------------
open_last_recent
reimport "the board opened again, its netlist read again"
saved_as_first "the board opened again and read again" reopened

# ---- A copy with net editing on, undone and redone -----------------------------------------------------
mouse_off_view
shoot
pads >"$WORK/pads.reopened"
set -- $(cat "$WORK/pads.reopened")
R11X=$1 R11Y=$2 R12X=$3 R12Y=$4
net_editing_item 0
# A rectangle about R1 alone: its two pads and the body between them.
focus_frame
xdotool mousemove $((R11X - 20)) $((R11Y - 20)) mousedown 1
sleep 0.2
xdotool mousemove $(((R11X + R12X) / 2)) "$R11Y"
sleep 0.1
xdotool mousemove $((R12X + 20)) $((R12Y + 20))
sleep 0.2
xdotool mouseup 1
sleep 0.5
xdotool key Insert
sleep 0.5
click_at $((VX + 60)) $((VY + VH - 60))
xdotool key Escape
sleep 0.3
mouse_off_view
pads_drawn() { shoot && [ "$(pads | wc -l)" -eq "$1" ]; }
within 50 pads_drawn 8 && passed "Insert copied R1 and a click put the copy down" || failed "no copy of R1 on the board"
save_open_board_again
list_board copied
NEW=$(awk '$1 == "component" { print $2 }' "$WORK/netlist.copied" | grep -v '^R1$\|^R2$\|^C1$' | head -n 1)
[ -n "$NEW" ] && grep -q "^symbol $NEW " "$WORK/listing.copied" &&
  passed "the copy, $NEW, is placed and joins the netlist" || failed "the copy did not join the netlist"
view_key BackSpace
within 50 pads_drawn 6 && passed "Undo took the copy off the board" || failed "Undo left the copy on the board"
saved_as_first "the copy undone" undone
# "s": nothing is left unplaced, so the list shows no row.
open_insert_symbol
shoot
rows=$(count_other $((D_X + 24)) $((D_Y + 54)) 180 40 FFFFFF)
[ "${rows:-1}" -eq 0 ] && passed "\"Insert Symbol\" lists nothing unplaced" ||
  failed "\"Insert Symbol\" lists a part left unplaced ($rows pixels of rows)"
xdotool key Escape
within 50 window_gone "^Insert Symbol$" || failed "Escape did not close \"Insert Symbol\""
# Redo brings the copy and its component back; Undo again.
view_key shift+BackSpace
within 50 pads_drawn 8 && passed "Redo put the copy back" || failed "Redo did not put the copy back"
save_open_board_again
list_board redone
if grep -q "^component $NEW" "$WORK/netlist.redone" && grep -q "^symbol $NEW " "$WORK/listing.redone"; then
  passed "Redo brought $NEW back with its component"
else
  failed "after Redo the board or its netlist lacks $NEW"
fi
view_key BackSpace
within 50 pads_drawn 6 || failed "the second Undo left the copy on the board"
saved_as_first "the copy undone again" undone.again

# ---- A value changed in the netlist ----------------------------------------------------------------------
# R2 becomes 22k: the parts stay, and R2 on the board says 22k as its netlist does.
# A component is "[", its designator, its footprint's name, its value, "]".
awk '{ line[NR] = $0 } END { for (i = 1; i <= NR; i++) print (line[i - 2] == "R2" ? "22k" : line[i]) }' \
  "$NETLIST" >"$WORK/changed.net"
grep -q "^22k" "$WORK/changed.net" || fail "the changed netlist could not be written"
import_net_from_menu "$WORK/changed.net"
read_import_log 1
check_import_log 1 "a netlist with R2's value changed"
save_open_board_again
list_board changed
same_listing "a netlist with R2's value changed" "$WORK/listing.first" "$WORK/listing.changed"
if grep -q "^component R2 .*VALUE=22k" "$WORK/netlist.changed" && grep -q "^attributes R2 .*VALUE=22k" "$WORK/netlist.changed" &&
  grep -q "^attributes R1 .*VALUE=10k" "$WORK/netlist.changed"; then
  passed "R2 on the board takes the value its netlist gives it, R1 keeps its own"
else
  failed "R2's value on the board is not the netlist's 22k:"
  grep "R2" "$WORK/netlist.changed"
fi
finish_checks
