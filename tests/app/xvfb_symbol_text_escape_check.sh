#!/bin/sh
# Escape and a right click put back a PCB symbol's designator in hand, on a
# private X server. The library of pl3_projectgen footprint (the PCB symbol
# "SOIC6": six pads, a silkscreen frame, no designator) opened from the
# explorer; "Insert", "Designator Locator" and a click put its designator
# down, F2 saves it, and the symbol is read back from its library
# (pl3_projectgen pads) before and after each step:
#   - (the view painted whole first: a zoom step in and out about its middle)
#   - the designator taken by a click with "Select", carried, then Escape:
#     no box, the view pixel for pixel as it was (the designator drawn where
#     it stood), the saved symbol as it was;
#   - the same with a right click.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_symbol_text_escape_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_symbol_text_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_text_escape_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_text_escape_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

LIBRARY="$WORK/Footprints.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >/dev/null || fail "no footprint library written"
symbol_listed() { "$PROJECTGEN" pads "$LIBRARY" SOIC6 >"$1" || fail "the saved symbol could not be read"; }
# F2: the symbol saved into its library and listed into FILE.
LIBRARY_SAVED=$(stat -c %y "$LIBRARY")
save_symbol() {
  save_library_item
  symbol_listed "$1"
}

start_xvfb
start_program
# File, Open General..., the library, and its second item, "SOIC6".
open_explorer "$LIBRARY"
open_second_explorer_item
wait_for 100 "no symbol window after the explorer" view_shown
find_view
keep_free_bar

# "Insert", "Designator Locator": the text follows the mouse; a click puts it
# down above the pads, clear of them.
DX=$((VX + VW / 2)) DY=$((VY + 50))
xdotool mousemove "$DX" "$DY"
alt_menu i d
glide "$DX" "$DY" $((DX + 10)) $((DY + 10))
within 50 held_now || fail "\"Insert\", \"Designator Locator\" put nothing in hand"
xdotool click 1
within 50 free_now || fail "the click did not put the designator down"
save_symbol "$WORK/base.txt"
grep '^designator ' "$WORK/base.txt" || fail "no designator stored after the click"
# The view painted whole (one zoom step in and out about its middle), so
# that it shows the designator put down, whatever the click repainted.
mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
view_changes 50 "\"z\" did not zoom the view in" xdotool key z
view_changes 50 "\"u\" did not zoom the view out" xdotool key u
keep_free_bar
cp "$WORK/shot.png" "$WORK/base.png"

for key in Escape right; do
  take_here "the designator" $((DX + 10)) $((DY + 10)) || continue
  carry 30 25
  if [ "$key" = right ]; then xdotool click 3; else xdotool key Escape; fi
  if within 20 box_up; then
    failed "the designator carried, then $key: a box came up: \"$(xdotool getwindowname "$BOX_UP")\""
    answer_box "$BOX_UP" Return
  fi
  within 50 free_now || failed "the designator carried, then $key: something is still in hand"
  if within 50 view_as "$WORK/base.png"; then
    passed "the designator carried, then $key: the view is as it was"
  else
    failed "the designator carried, then $key: the view differs ($(changed_between "$WORK/base.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH") pixels)"
    [ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/base.png" "$XVFB_SHOTS/base-$key.png" && cp "$WORK/shot.png" "$XVFB_SHOTS/after-$key.png"
  fi
  save_symbol "$WORK/now.txt"
  same_listing "the designator carried, then $key" "$WORK/base.txt" "$WORK/now.txt"
done
finish_checks
