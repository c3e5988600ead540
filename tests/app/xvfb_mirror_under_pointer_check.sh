#!/bin/sh
# Shift+M with nothing in hand mirrors the symbol under the pointer and no
# other, on a private X server: the README's first schematic grown for the
# edit walk (pl3_projectgen walkschematic: R9 a quarter turn, its pins
# running down from 12 steps right of the page's middle, R10 mirrored two
# steps to its right) opened through the explorer, the design saved and
# listed (pl3_projectgen listing) after each step:
#   - Shift+M with the mouse on R9's body mirrors R9 and leaves R10 as it
#     was (the nearest symbol origin there is R10's);
#   - Shift+M a step and a half below R9's far end, where no symbol is
#     drawn, changes nothing.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_mirror_under_pointer_check.png in OUTPUT_DIR,
# and XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_mirror_under_pointer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_mirror_under_pointer_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_mirror_under_pointer_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_parts_schematic walkschematic Walk.p3p
echo "view ${VW}x${VH} at $VX,$VY"

STEP=1828800     # 1/20 inch
BODYHALF=720000  # half a resistor body's height
# R9's pin ends, from the listing: its body's long side runs beside the
# middle of the two.
set -- $(awk '$1 == "pin" && $2 == "R9" { print $4, $5 }' "$WORK/listing.0" | tr '\n' ' ')
[ $# -eq 4 ] || fail "the listing does not give R9's two pin ends"
MIDX=$((($1 + $3) / 2)) MIDY=$((($2 + $4) / 2)) FARY=$(($2 > $4 ? $2 : $4))
BODYX=$(sx $((MIDX + BODYHALF))) BODYY=$(sy "$MIDY")
EMPTYX=$(sx "$MIDX") EMPTYY=$(sy $((FARY + 3 * STEP / 2)))
echo "R9's body at $BODYX,$BODYY; nothing drawn at $EMPTYX,$EMPTYY"

# The mirror flag (the symbol line's last word) of a symbol in a listing.
mirror_of() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $NF }' "$WORK/$1"; }

# ---- Shift+M on R9's body ----------------------------------------------------------------------------
key_over "$BODYX" "$BODYY" shift+m
mouse_away
saved_as on_r9
if [ "$(mirror_of on_r9 R9)" != "$(mirror_of listing.0 R9)" ]; then
  passed "Shift+M on R9's body mirrored R9"
else
  failed "Shift+M on R9's body left R9 as it was"
fi
if [ "$(mirror_of on_r9 R10)" = "$(mirror_of listing.0 R10)" ]; then
  passed "Shift+M on R9's body left R10 as it was"
else
  failed "Shift+M on R9's body mirrored R10, its neighbour"
fi

# ---- Shift+M where no symbol is drawn -----------------------------------------------------------------
key_over "$EMPTYX" "$EMPTYY" shift+m
mouse_away
saved_as beside
same_listing "Shift+M below R9, where no symbol is drawn" "$WORK/on_r9" "$WORK/beside"
shoot
finish_checks
