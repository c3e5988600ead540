#!/bin/sh
# A placed part brought up to its library package again, as a designer does
# it on a private X server, the saved schematic listed after each step. A
# schematic of one unpackaged symbol (pl3_projectgen packagesymbol) is opened
# through the explorer; a library beside it holds the package "DUAL" the
# symbol fits, with a no-connect pin 5 (neither a function nor a global net);
#   - F4 over the symbol, "Load new definition...", the library's "DUAL"
#     through the open dialog and the explorer: the listing names it U1;
#   - F4 takes the symbol out of U1, F4 and "Load new definition..." with
#     "DUAL" again packages it anew: the listing still names it U1, not U2.
#   usage: xvfb_package_again_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_again_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_again_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_again_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Again.p3p" ITEM=Main LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" packagesymbol "$PROJECT" "$ITEM" "$LIBRARY" noconnect >"$WORK/layout" ||
  fail "the test project could not be written"
open_unpackaged_symbol

press_f4_on_symbol() {
  focus_frame
  xdotool mousemove "$SX" "$SY"
  sleep 0.4
  xdotool key F4
}
# F4, then the pop-up's "Load new definition..." (below the free packages or
# "No free packages", and "New from loaded definition"), the library in the
# open dialog and its one package from the explorer.
load_new_definition() {
  press_f4_on_symbol
  within 50 popup_shown || fail "F4 on the symbol opened no pop-up"
  xdotool key Down Down Down
  sleep 0.3
  xdotool key Return
  wait_for 100 "\"Load new definition...\" opened no file dialog" window_focused "^Open$"
  xdotool type --delay 10 "$LIBRARY"
  xdotool key Return
  wait_for 50 "no explorer of the library" window_named "^Exploring "
  choose_first_explorer_item
  wait_for 100 "the explorer stayed" explorer_gone
  sleep 0.8
}
# The schematic saved and listed into FILE: listed_after_save FILE; the
# designator of its first symbol: designator_in FILE.
listed_after_save() {
  save_open_board_again
  list_design "$1"
}
designator_in() { awk '$1 == "symbol" { print $2; exit }' "$1"; }

# ---- Packaged from the library ----------------------------------------------------------------
load_new_definition
listed_after_save "$WORK/listing.1"
FIRST=$(designator_in "$WORK/listing.1")
[ "$FIRST" = U1 ] || fail "the symbol was packaged as \"$FIRST\", not U1, from the library's package"
passed "\"Load new definition...\" packaged the symbol as U1 from the library"

# ---- Packaged again: the designator stays -----------------------------------------------------
press_f4_on_symbol
# Watched for a second and a half: a pop-up would show within it.
if within 15 popup_shown; then
  xdotool key Escape
  fail "F4 on the packaged symbol showed the pop-up"
fi
load_new_definition
listed_after_save "$WORK/listing.2"
AGAIN=$(designator_in "$WORK/listing.2")
if [ "$AGAIN" = U1 ]; then
  passed "packaged again from the library, the part keeps its designator U1"
else
  grep '^symbol ' "$WORK/listing.2"
  failed "packaged again from the library, the part became \"$AGAIN\" instead of U1"
fi
shoot
finish_checks
