#!/bin/sh
# Query as a designer asks it, on a private X server. A board made by
# pl3_projectgen (a wide top-layer band across the view's middle, a
# cross-piece and a thin bottom track below them) is opened through "File",
# "Open General..." and the explorer; the mouse rests on the band, away from
# the cross-piece, where the cursor's grid point still lies on the copper,
# and "q" (the Query key) asks what is there:
#   - the Info dialog opens at once, named "Query Track", and stands on the
#     screen: its face and its list's lines drawn over the board;
#   - Enter closes it and the board is drawn as before.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_query_check.png in OUTPUT_DIR, and XVFB_SHOTS
# names a folder that keeps all of them.
#   usage: xvfb_query_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_query_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_query_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_query_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Query.p3p"
"$PROJECTGEN" write "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
# The first track is the band: "track <layer> x1 y1 x2 y2 width".
read -r _ _ BX1 BY BX2 _ BW <<EOF
$(grep '^track ' "$WORK/layout" | sed -n 1p)
EOF
[ -n "${BW:-}" ] || fail "the test project does not hold the band expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
# A third of the way along the band: far from the cross-piece at its middle.
QX=$(screen_x $((BX1 + (BX2 - BX1) / 3)))
QY=$(screen_y "$BY")
echo "view ${VW}x${VH} at $VX,$VY; the band ($((BW / ZOOM)) pixels wide) queried at $QX,$QY"
mouse_off() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
mouse_off
sleep 0.3
shoot
BAND=$(pixel_colour "$QX" "$QY")
[ -n "$BAND" ] && [ "$BAND" != 000000 ] || fail "the opened board does not show its band at $QX,$QY"
# The dialog's face colour on the board before the query, to compare with after.
boardFace=$(count_colour "$VX" "$VY" "$VW" "$VH" F0F0F0)

# ---- q over the band ------------------------------------------------------------------------------
focus_frame
xdotool mousemove "$QX" "$QY"
sleep 0.4
xdotool key q
if within 100 window_named "^Query Track$"; then
  passed "q over the band opened the Info dialog named \"Query Track\""
else
  failed "no window named \"Query Track\" after q over the band"
  for w in $(xdotool search --name . 2>/dev/null); do echo "  window: $(xdotool getwindowname "$w")"; done
fi
sleep 0.5
shoot
INFO=$(xdotool search --name "^Query Track$" 2>/dev/null | head -n 1)
if [ -n "$INFO" ]; then
  eval "$(xdotool getwindowgeometry --shell "$INFO" | sed 's/^/INFO_/')"
  echo "the Info dialog: ${INFO_WIDTH}x${INFO_HEIGHT} at $INFO_X,$INFO_Y"
  area=$((INFO_WIDTH * INFO_HEIGHT))
  face=$(count_colour "$INFO_X" "$INFO_Y" "$INFO_WIDTH" "$INFO_HEIGHT" F0F0F0)
  if [ "${face:-0}" -gt $((area / 8)) ]; then
    passed "the dialog's face is drawn ($face of $area pixels)"
  else
    failed "the dialog's face is not on the screen (${face:-0} of $area pixels)"
  fi
  # The list box: white, with its lines' text on it (the pixels of its
  # upper part, above the scroll bar, that are not white).
  white=$(count_colour "$INFO_X" "$INFO_Y" "$INFO_WIDTH" "$INFO_HEIGHT" FFFFFF)
  text=$(count_other $((INFO_X + 14)) $((INFO_Y + 14)) $((INFO_WIDTH - 40)) 40 FFFFFF)
  if [ "${white:-0}" -gt $((area / 10)) ] && [ "${text:-0}" -gt 200 ]; then
    passed "the list stands in the dialog with its lines ($white white, $text text pixels)"
  else
    failed "no list with lines in the dialog (${white:-0} white, ${text:-0} text pixels)"
  fi
  focus_window "$INFO"
  xdotool key Return
  if within 50 window_gone "^Query Track$"; then
    passed "Enter closed the Info dialog"
  else
    failed "the Info dialog stayed after Enter"
  fi
fi
mouse_off
sleep 0.5
shoot
after=$(pixel_colour "$QX" "$QY")
if [ "$after" = "$BAND" ] && [ "$(count_colour "$VX" "$VY" "$VW" "$VH" F0F0F0)" -le $((boardFace + 50)) ]; then
  passed "the board is drawn as before once the dialog went"
else
  failed "the board was not drawn back (#$after at the band, was #$BAND)"
fi
finish_checks
