#!/bin/sh
# A packaged part deleted from a schematic gives its package its gate back, on
# a private X server, the saved schematic listed and its log read back after
# each step. The schematic of pl3_projectgen packagemanager shows one symbol
# packaged as gate "A" of U1, a package "DUAL" of the gates "A" and "B", and
# the idle U2 and U3 of the same package:
#   - Space over the symbol takes it, Delete deletes it: the listing holds no
#     symbol, and the schematic's check (Shift+F9) logs U1 with both its gates
#     unused, as U2 and U3, instead of keeping "A" in use for a part that is
#     gone: a symbol put down in its place (the road a changed schematic
#     symbol takes into a schematic) could never take "A" again;
#   - Undo (Backspace) gives the part back, packaged as U1.
#   usage: xvfb_symbol_delete_gate_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_delete_gate_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_delete_gate_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Gates.p3p" ITEM=Main
"$PROJECTGEN" packagemanager "$PROJECT" "$ITEM" >"$WORK/layout" || fail "the test project could not be written"
open_unpackaged_symbol U1

# The schematic checked (Shift+F9), saved and its log read: checked_log FILE.
checked_log() {
  check_schematic_and_close
  save_open_board_again
  "$PROJECTGEN" loglines "$PROJECT" "$ITEM" >"$1" || fail "the saved schematic's log could not be read"
}
unused_gates_of() { sed -n "s/.*Package \"$1\" contains \([0-9]*\) unused gates.*/\1/p" "$2" | tail -n 1; }

# ---- Space and Delete -------------------------------------------------------------------------
focus_frame
mouse_seen_at "$SX" "$SY"
xdotool key space
# The symbol is taken: the program sets the pointer on its origin.
taken() { [ "$(pointer_at)" != "$SX $SY" ]; }
wait_for 50 "Space over the symbol took nothing" taken
xdotool key Delete
symbol_gone() { list_design "$WORK/listing.1" && ! grep -q '^symbol ' "$WORK/listing.1"; }
save_open_board_again
wait_for 50 "Space and Delete left the symbol in the saved schematic" symbol_gone
passed "Space over the symbol and Delete deleted it"
checked_log "$WORK/log.1"
grep 'unused gates' "$WORK/log.1" | sed 's/^/  /'
FREE=$(unused_gates_of U1 "$WORK/log.1")
if [ "${FREE:-0}" = 2 ]; then
  passed "the deleted part's gate is free again: U1 has both its gates unused"
else
  failed "after the part was deleted U1 has ${FREE:-no} unused gates, not 2: its gate stays in use for a part that is gone"
fi

# ---- Undo -------------------------------------------------------------------------------------
focus_frame
mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
xdotool key BackSpace
symbol_back() { list_design "$WORK/listing.2" && grep -q '^symbol U1 1 ' "$WORK/listing.2"; }
save_open_board_again
wait_for 50 "Undo did not give the deleted part back as U1" symbol_back
passed "Undo gives the part back, packaged as U1"
finish_checks
