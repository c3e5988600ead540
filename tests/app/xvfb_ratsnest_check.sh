#!/bin/sh
# A board's ratsnest as a designer sees it, checked on a private X server by
# the pixels of a screenshot. A project made by pl3_projectgen (a net "SIG"
# of two pads apart across the view, its ratsnest built as an import leaves
# it) is opened through "File", "Open General..." and the explorer; the
# straight line between the two pads is drawn in one colour along its
# length, over the black background, and nothing is drawn just above or
# below it. "DRC", "Display..." opens the "Rats Nest Configuration" dialog,
# and Escape closes it. A part moved with two clicks leaves the view as
# Shift+F12 redraws it (its old pad, line and crosses gone), with no
# cross-hair left once the mouse is off the view, nor after a tool is taken
# from a menu meanwhile, nor after a wheel zoom.
#   usage: xvfb_ratsnest_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_ratsnest_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_ratsnest_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_ratsnest_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Ratsnest.p3p"
"$PROJECTGEN" ratsnest "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
set -- $(grep '^pad ' "$WORK/layout" | sed -n 1p) $(grep '^pad ' "$WORK/layout" | sed -n 2p)
AX=${2:-} AY=${3:-} BX=${5:-}
[ -n "$ZOOM" ] && [ -n "$AY" ] && [ -n "$BX" ] || fail "the test project does not hold the view and two pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
LEFT=$(screen_x "$AX")
RIGHT=$(screen_x "$BX")
LINEY=$(screen_y "$AY")
echo "view ${VW}x${VH} at $VX,$VY; the pads at x $LEFT and $RIGHT, y $LINEY"
shoot
# Along the line, clear of the pads and their crosses: one colour, drawn on
# the pads' row (or the next, as the view rounds).
SPAN=$((RIGHT - LEFT))
MID=$((LEFT + SPAN / 2))
LINE=
for y in "$LINEY" $((LINEY - 1)) $((LINEY + 1)); do
  c=$(pixel_colour "$MID" "$y")
  if [ -n "$c" ] && [ "$c" != 000000 ]; then LINE=$c LINEY=$y; break; fi
done
[ -n "$LINE" ] || fail "nothing drawn midway between the pads"
for part in 3 4 5 6 7; do
  x=$((LEFT + SPAN * part / 10))
  [ "$(pixel_colour "$x" "$LINEY")" = "$LINE" ] || fail "the line breaks at x $x (#$(pixel_colour "$x" "$LINEY"))"
done
WIDTH4=$((SPAN * 4 / 10))
drawn=$(count_colour $((LEFT + SPAN * 3 / 10)) "$LINEY" "$WIDTH4" 1 "$LINE")
[ "$drawn" -ge $((WIDTH4 - 1)) ] || fail "the line holds $drawn of $WIDTH4 pixels"
# A thin straight line: the rows just above and below hold at most the grid's dots.
for y in $((LINEY - 3)) $((LINEY - 2)) $((LINEY + 2)) $((LINEY + 3)); do
  near=$(count_colour $((LEFT + SPAN * 3 / 10)) "$y" "$WIDTH4" 1 "$LINE")
  [ "$near" -le $((WIDTH4 / 10)) ] || fail "$near pixels of the line's colour on row $y"
done
echo "passed: the ratsnest line joins the two pads of SIG (#$LINE, $drawn pixels)"

# DRC, Display...: dialog 1152 "Rats Nest Configuration" opens over the board
# with the net in its list; Cancel closes it.
DRC_AT=$((X + 366))
xdotool mousemove "$DRC_AT" $((Y + 9)) click 1
wait_for 150 "the DRC menu did not open" menu_shown "$DRC_AT"
xdotool key d
wait_for 100 "no Rats Nest Configuration dialog" window_named "^Rats Nest Configuration$"
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/dialog.png"
xdotool key Escape
wait_for 100 "the dialog stayed after Cancel" no_window_named "^Rats Nest Configuration$"
echo "passed: DRC, Display... opened the Rats Nest Configuration dialog and Cancel closed it"

# ---- A moved part leaves the view as a full redraw draws it ---------------------------------
# "Select" (Space over an empty spot) makes clicks pick; a click on the left
# pad holds its part, a click up and right puts it down. With the mouse off
# the view the screen is kept, then Shift+F12 redraws all of it: the two are
# the same pixels (the old pad, its ratsnest line and the line's crosses are
# gone, the new line is drawn, no cross-hair stays behind).
OFFX=$((X + 4)) OFFY=$((Y + HEIGHT - 4))
VIEW="${VW}x${VH}+${VX}+${VY}"
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + 40))
sleep 0.3
xdotool key space
sleep 0.4
xdotool mousemove "$LEFT" "$LINEY"
sleep 0.3
xdotool click 1
sleep 0.4
NEWX=$((LEFT + 40)) NEWY=$((LINEY - 60))
xdotool mousemove $((LEFT + 20)) $((LINEY - 30))
sleep 0.2
xdotool mousemove "$NEWX" "$NEWY"
sleep 0.3
xdotool click 1
sleep 0.4
xdotool mousemove "$OFFX" "$OFFY"
sleep 0.6
shoot
cp "$WORK/shot.png" "$WORK/moved.png"
focus_frame
xdotool key shift+F12
sleep 1
shoot
cp "$WORK/shot.png" "$WORK/full.png"
PAD=$(pixel_colour "$RIGHT" $((LINEY + 4)))
near() { count_colour $(($1 - 8)) $(($2 - 8)) 17 17 "$PAD"; }
echo "the pads are #$PAD: $(near "$LEFT" "$LINEY") pixels at the old place, $(near "$NEWX" "$NEWY") at the new"
if [ "$(near "$LEFT" "$LINEY")" -lt 5 ] && [ "$(near "$NEWX" "$NEWY")" -gt 40 ]; then
  passed "the part was moved up and right"
else
  failed "the part was not moved"
fi
STALE=$(convert "$WORK/moved.png" "$WORK/full.png" -crop "$VIEW" +repage -compose difference -composite \
  -threshold 0 -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
if [ "${STALE:-1}" -eq 0 ]; then
  passed "after the move the view holds what a full redraw draws"
else
  failed "after the move $STALE pixels of the view differ from a full redraw"
fi
# Cross-hair lines through the last place of the mouse over the view are ones left behind.
crosshair_left() { crosshair_through "$NEWX" "$NEWY"; }
for shot in moved full; do
  cp "$WORK/$shot.png" "$WORK/shot.png"
  if crosshair_left; then failed "a cross-hair stays in the view ($shot)"; else passed "no cross-hair stays in the view ($shot)"; fi
done
# A tool taken from a menu with the mouse off the view draws no cross-hair
# where the mouse last was over it.
choose_insert t
xdotool mousemove "$OFFX" "$OFFY"
sleep 0.5
shoot
if crosshair_left; then
  failed "a tool taken from a menu drew a cross-hair where the mouse last was"
else
  passed "a tool taken from a menu draws no cross-hair while the mouse is off the view"
fi
focus_frame
xdotool key Escape
sleep 0.3
check_crosshair_leaves_after_wheel $((VX + VW / 2)) $((VY + VH / 2))
cp "$WORK/full.png" "$WORK/shot.png"
finish_checks
