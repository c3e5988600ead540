#!/bin/sh
# A placed part brought up to its library package again, as a designer does
# it on a private X server, the saved schematic listed after each step. A
# schematic of one unpackaged symbol (pl3_projectgen packagesymbol) is opened
# through the explorer; a library beside it holds the package "DUAL" the
# symbol fits, with a no-connect pin 5 (neither a function nor a global net);
#   - F4 over the symbol, "Load new definition...", the library's "DUAL"
#     through the open dialog and the explorer: the listing names it U1;
#   - F4 takes the symbol out of U1, F4 and "Load new definition..." with
#     "DUAL" again packages it anew: the listing still names it U1, not U2;
#   - a second schematic of two such symbols (pl3_projectgen packagesymbol
#     ... twogates): the first packaged by "Load new definition...", the
#     second by F4 into U1's free gate; both taken out by F4 (the first
#     first), the first packaged again by "Load new definition...": it is U1
#     again, U1 is the schematic's only package instance and the old U1's
#     definition went with it (none is left behind), and F4
#     puts the second back into U1's free gate;
#   - the library written anew, the first symbol taken by Space and
#     "Options", "Update Package...", Yes and OK: U1 takes the library's
#     package, and the definition it used before goes (the schematic holds
#     as many package definitions as before, and "New from loaded
#     definition" offers no stale copy of "DUAL").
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

# ---- Both gates of a part taken out, then packaged again: the designator stays ----------------
# A second schematic of two unpackaged symbols of the inverter gate, and the
# same package "DUAL" of two gates in a library of its own.
TWO="$WORK/Two.p3p" LIBRARY="$WORK/Two.p3l"
"$PROJECTGEN" packagesymbol "$TWO" "$ITEM" "$LIBRARY" twogates >"$WORK/layout" ||
  fail "the project of two symbols could not be written"
read_symbol_layout
read -r _ SECONDX SECONDY <<EOL
$(grep '^second ' "$WORK/layout")
EOL
PROJECT=$TWO
open_through_explorer "$PROJECT" document
FIRSTX=$(sx "$SYMBOLX") FIRSTY=$(sy "$SYMBOLY")
SX=$FIRSTX SY=$FIRSTY
load_new_definition
# The second symbol into the free gate of U1, the pop-up's first entry.
SX=$(sx "$SECONDX") SY=$(sy "$SECONDY")
press_f4_on_symbol
within 50 popup_shown || fail "F4 on the second symbol opened no pop-up"
xdotool key Down
sleep 0.3
xdotool key Return
wait_for 50 "the pop-up stayed" popup_gone
listed_after_save "$WORK/listing.3"
designators() { awk '$1 == "symbol" { print $2 }' "$1" | tr '\n' ' '; }
instances() { awk '$1 == "instance" { print $2 }' "$1" | tr '\n' ' '; }
packages() { grep -c '^package ' "$1"; }
[ "$(designators "$WORK/listing.3")" = "U1 U1 " ] ||
  fail "the two gates were packaged as $(designators "$WORK/listing.3"), not both into U1"
passed "both symbols are the two gates of U1"
# Both taken out (F4 on each, the first first), then the first packaged anew
# from the library.
SX=$FIRSTX SY=$FIRSTY
press_f4_on_symbol
SX=$(sx "$SECONDX") SY=$(sy "$SECONDY")
press_f4_on_symbol
SX=$FIRSTX SY=$FIRSTY
listed_after_save "$WORK/listing.4"
[ "$(designators "$WORK/listing.4")" = "- - " ] || fail "F4 on each symbol left $(designators "$WORK/listing.4")"
load_new_definition
listed_after_save "$WORK/listing.5"
grep -E '^(symbol|instance) ' "$WORK/listing.5" | sed 's/^/  /'
if [ "$(awk '$1 == "symbol" && $2 != "-" { print $2 }' "$WORK/listing.5")" = U1 ] &&
  [ "$(instances "$WORK/listing.5")" = "U1 " ] && [ "$(packages "$WORK/listing.5")" = "$(packages "$WORK/listing.3")" ]; then
  passed "with both its gates taken out, the part packaged again from the library keeps its designator U1, and no other instance stays"
else
  failed "with both its gates taken out, the part packaged again is $(designators "$WORK/listing.5")with the instances $(instances "$WORK/listing.5")and $(packages "$WORK/listing.5") package definitions instead of U1 alone and $(packages "$WORK/listing.3")"
fi
# The second symbol back into U1's free gate.
SX=$(sx "$SECONDX") SY=$(sy "$SECONDY")
press_f4_on_symbol
within 50 popup_shown || fail "F4 on the second symbol opened no pop-up the second time"
xdotool key Down
sleep 0.3
xdotool key Return
wait_for 50 "the pop-up stayed" popup_gone
listed_after_save "$WORK/listing.6"
if [ "$(designators "$WORK/listing.6")" = "U1 U1 " ] && [ "$(instances "$WORK/listing.6")" = "U1 " ]; then
  passed "the second symbol goes back into U1's free gate"
else
  failed "the second symbol went back as $(designators "$WORK/listing.6")with the instances $(instances "$WORK/listing.6")"
fi

# ---- The library's package changed and brought in by Update Package ---------------------------
# The library written anew (the same package, a later copy of it); the
# first symbol taken by Space and "Options", "Update Package...", Yes to
# its original location, OK: U1 takes the library's package, and the copy
# it used before does not stay behind in the schematic.
"$PROJECTGEN" --replace packagesymbol "$WORK/Again2.p3p" "$ITEM" "$LIBRARY" twogates >/dev/null ||
  fail "the library could not be written anew"
SX=$FIRSTX SY=$FIRSTY
focus_frame
mouse_seen_at "$SX" "$SY"
xdotool key space
taken() { [ "$(pointer_at)" != "$SX $SY" ]; }
wait_for 50 "Space over the first symbol took nothing" taken
alt_menu o u
wait_for 100 "\"Update Package...\" asked nothing" window_named "^Pelmora3$"
answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || fail "the question stayed after Yes"
wait_for 100 "no \"Update Package\" dialog" window_named "^Update Package$"
answer_box "$(xdotool search --name "^Update Package$" | head -n 1)" Return || fail "\"Update Package\" stayed after OK"
listed_after_save "$WORK/listing.7"
grep -E '^(symbol|instance|package) ' "$WORK/listing.7" | sed 's/^/  /'
if [ "$(packages "$WORK/listing.7")" = "$(packages "$WORK/listing.6")" ] && grep -q '^package DUAL 1$' "$WORK/listing.7"; then
  passed "Update Package brought the library's package in, and the copy U1 used before went"
else
  failed "after Update Package the schematic holds $(packages "$WORK/listing.7") package definitions where it held $(packages "$WORK/listing.6")"
fi
shoot
finish_checks
