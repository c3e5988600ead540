#!/bin/sh
# Edge panning with the track tool armed, checked on a private X server by
# the pixels of screenshots and by listing the saved board. The inner-planes
# board made by pl3_projectgen is opened; "Insert", "Straight Track" arms the
# tool; the hand glides down to rest near the view's bottom edge, where the
# view pans up by itself, and comes back to the board. The plane's place on
# the screen gives the panned view's mapping; a track is drawn from R1's pad
# 2 to R2's pad 1 as they are drawn there, ended with Escape, and the board
# saved: the listed track runs from pad to pad on the 1 mm grid, not from
# where the pointer stood before the view moved.
#   usage: xvfb_edge_pan_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_edge_pan_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_edge_pan_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_edge_pan_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Planes.p3p"
"$PROJECTGEN" innerplanes "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=$2 ORIGINX=$3 ORIGINY=$4
# The planes' box, and the two pads in the row of the tracks (VIN).
set -- $(grep '^plane 2 ' "$WORK/layout")
WX0=$4 WY0=$5 WX1=$6 WY1=$7
set -- $(grep '^pad R1.2 ' "$WORK/layout")
AX=$5 AY=$6
set -- $(grep '^pad R2.1 ' "$WORK/layout")
BX=$5
MM=1440000
snapped() { echo $((($1 + MM / 2) / MM * MM)); }
"$PROJECTGEN" tracks "$PROJECT" Main | sort >"$WORK/tracks.0" || fail "the board could not be listed"
start_xvfb
start_program
open_through_explorer "$PROJECT"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
within 50 plane_painted || fail "the opened board does not show its plane"
within 50 locate_board || fail "the plane is not shown"
before=$PY0
echo "view ${VW}x${VH} at $VX,$VY; the plane from $PX0,$PY0"

choose_insert t
mark_screen
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
# The text tool's ghost comes onto the mouse.
within 30 view_settled || echo "note: the text's ghost was not seen at the mouse"
glide $((VX + VW / 2)) $((VY + VH / 2)) $((VX + VW / 2)) $((VY + VH - 6))
# Back to the board's middle: the pan stops.
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
# The pan has stopped once the view stands still.
shoot
within 50 view_still || echo "note: the view was not seen stop panning"
within 50 locate_board || fail "the plane is not shown after the pan"
echo "the plane from $PX0,$PY0 after the rest at the bottom edge"
[ "$PY0" -lt "$before" ] || fail "the view did not pan while the pointer rested at its bottom edge"
[ "$(py "$AY")" -gt $((VY + 40)) ] || fail "the view panned too far for the pads to be drawn on"
click_track "$(px "$AX")" "$(py "$AY")" "$(px "$BX")" "$(py "$AY")"
save_open_board
"$PROJECTGEN" tracks "$PROJECT" Main | sort >"$WORK/tracks.1" || fail "the saved board could not be listed"
new=$(comm -13 "$WORK/tracks.0" "$WORK/tracks.1")
echo "new track: $new"
set -- $new
want="$(snapped "$AX") $(snapped "$AY") $(snapped "$BX") $(snapped "$AY")"
if [ "${1:-}" = track ] && [ "$3 $4 $5 $6" = "$want" ]; then
  passed "the track drawn after the pan runs from pad to pad ($want)"
else
  failed "the track drawn after the pan is \"$new\", not from pad to pad ($want)"
fi
finish_checks
