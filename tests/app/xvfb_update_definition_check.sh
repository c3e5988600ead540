#!/bin/sh
# "Update Definition..." on a placed symbol as a designer does it, checked on
# a private X server by the pixels of screenshots. pl3_projectgen writes a
# project whose board holds R1 and R2 (a small round pad under a silkscreen
# bar each) and a library whose PCB symbol "Wide" has a wide pad inside a
# silkscreen box, its origin on the pad away from its own zero. The board is
# opened through the explorer; R1 is clicked, Options, Update Definition...
# chooses "Wide" from the library through the open dialog and the explorer,
# and the question whether all symbols of the type change is answered No.
# Then R1 shows the wide pad centred where its small pad stood, inside the
# box, its old bar gone; R2 is as it was. Then the library's "Wide" is
# changed (its box reaches higher) and "Update Definition..." on R1, "Wide"
# chosen again, brings the change in.
#   usage: xvfb_update_definition_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_update_definition_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_update_definition_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_update_definition_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Board.p3p" LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" definitions "$PROJECT" Main "$LIBRARY" Wide >"$WORK/layout" || fail "the test projects could not be written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
set -- $(grep '^pad R1 ' "$WORK/layout") $(grep '^pad R2 ' "$WORK/layout")
R1X=${3:-} R1Y=${4:-} R2X=${7:-} R2Y=${8:-}
set -- $(grep '^box ' "$WORK/layout")
BOXL=${2:-} BOXT=${3:-} BOXR=${4:-}
[ -n "$ZOOM" ] && [ -n "$R2Y" ] && [ -n "$BOXR" ] || fail "the test project does not hold the view, pads and box expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
AX=$(screen_x "$R1X") AY=$(screen_y "$R1Y") BX=$(screen_x "$R2X") BY=$(screen_y "$R2Y")
# The library symbol's box about its origin, in pixels.
LEFT=$((BOXL / ZOOM)) TOP=$((BOXT / ZOOM)) RIGHT=$((BOXR / ZOOM))
# The small pad reaches 8 pixels to each side; the wide one 18.
WIDE=14

# The cross-hair's white lines go with the mouse off the view.
mouse_off_view() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
no_white() { shoot && [ "$(stray_white $((X + 4)) $((Y + HEIGHT - 4)))" -eq 0 ]; }
mouse_off_view
within 100 no_white || fail "the cross-hair stayed in the view"
PAD=$(pixel_colour "$AX" "$AY")
# The bar 15 pixels above the pad, as the view rounds.
SILK= BARY=
for y in $((AY - 15)) $((AY - 16)) $((AY - 14)); do
  c=$(pixel_colour "$AX" "$y")
  if [ -n "$c" ] && [ "$c" != 000000 ]; then SILK=$c BARY=$y; break; fi
done
echo "view ${VW}x${VH} at $VX,$VY; R1 at $AX,$AY (#$PAD, its bar #$SILK), R2 at $BX,$BY"
[ -n "$PAD" ] && [ "$PAD" != 000000 ] || fail "R1's pad is not drawn"
[ -n "$SILK" ] && [ "$SILK" != 000000 ] || fail "R1's silkscreen bar is not drawn"
[ "$(pixel_colour $((AX + WIDE)) $((AY + 3)))" = 000000 ] || fail "the board shows something beside R1's small pad"
cp "$WORK/shot.png" "$WORK/before.png"

# The pad colour's run on a row of the last screenshot within 40 pixels of x:
# "left right", or nothing.
pad_run() {
  convert "$WORK/shot.png" -crop "81x1+$(($1 - 40))+$2" +repage -depth 8 txt:- 2>/dev/null |
    awk -v want="#$PAD" -v at=$(($1 - 40)) '$3 == want { split($1, p, ","); x = p[1] + at; if (l == "") l = x; r = x }
      END { if (l != "") print l, r }'
}
# Silkscreen pixels on a row (x y w) or a column (x y h), one pixel either
# side taken too, the best of the three.
silk_row() {
  best=0
  for d in -1 0 1; do
    n=$(count_colour "$1" $(($2 + d)) "$3" 1 "$SILK")
    [ "$n" -gt "$best" ] && best=$n
  done
  echo "$best"
}
silk_column() {
  best=0
  for d in -1 0 1; do
    n=$(count_colour $(($1 + d)) "$2" 1 "$3" "$SILK")
    [ "$n" -gt "$best" ] && best=$n
  done
  echo "$best"
}
set -- $(pad_run "$AX" $((AY + 3)))
[ -n "${2:-}" ] || fail "no pad run on R1's row"
SMALLRUN="$1..$2"
BARBEFORE=$(silk_row $((AX - 18)) "$BARY" 37)

# R1 clicked, then Options (Alt+O), "Update De&finition..." (the second item
# of mnemonic F); the library through the open dialog, its one symbol from
# the explorer.
update_definition_of_r1() {
  focus_frame
  xdotool mousemove "$AX" "$AY" click 1
  sleep 0.5
  xdotool key alt+o
  sleep 0.8
  xdotool key f
  sleep 0.3
  xdotool key f
  sleep 0.3
  xdotool key Return
  wait_for 100 "Update Definition... opened no file dialog" window_focused "^Open$"
  xdotool type --delay 10 "$LIBRARY"
  xdotool key Return
  wait_for 50 "no explorer of the library" window_named "^Exploring "
  sleep 0.3
  xdotool key Down
  sleep 0.5
  xdotool key Return
  wait_for 100 "the explorer stayed" explorer_gone
}
# Into the view away from its edges (a cursor resting in the edge zone pans
# the view once the auto-pan delay has passed), then out of it.
rest_off_view() {
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 4))
  sleep 0.2
  mouse_off_view
  within 100 no_white || fail "the cross-hair stayed in the view after the update"
  shoot
}
update_definition_of_r1
# Two symbols of the definition: the question; No changes R1 alone.
wait_for 100 "no question about the other symbols of the type" window_named "^Pelmora3$"
shoot
cp "$WORK/shot.png" "$WORK/question.png"
BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
answer_box "$BOX" Tab Return
wait_for 50 "the question stayed after No" window_gone "^Pelmora3$"
sleep 0.5
rest_off_view

# R1: the wide pad, centred where the small one stood.
set -- $(pad_run "$AX" $((AY + 3)))
if [ -n "${2:-}" ] && [ $(($2 - $1)) -ge $((2 * WIDE)) ] && [ $((($1 + $2) - 2 * AX)) -ge -2 ] &&
  [ $((($1 + $2) - 2 * AX)) -le 2 ]; then
  passed "R1 shows the wide pad from x $1 to $2, centred on its old pad at x $AX (the small one ran $SMALLRUN)"
else
  failed "R1's pad runs ${1:-?}..${2:-?} on its row, not a wide pad centred on x $AX (before: $SMALLRUN)"
fi
# Its silkscreen box about the origin, and the old bar gone.
top=$(silk_row $((AX + LEFT + 5)) $((AY + TOP)) $((RIGHT - LEFT - 10)))
side=$(silk_column $((AX + LEFT)) $((AY + TOP + 5)) $((-2 * TOP - 10)))
if [ "$top" -ge $((RIGHT - LEFT - 14)) ] && [ "$side" -ge $((-2 * TOP - 14)) ]; then
  passed "R1 is drawn inside the new symbol's silkscreen box ($top pixels along its top, $side down its side)"
else
  failed "no silkscreen box about R1 ($top of $((RIGHT - LEFT - 10)) pixels along the top, $side of $((-2 * TOP - 10)) down the side)"
fi
bar=$(silk_row $((AX - 18)) "$BARY" 37)
if [ "$bar" -le $((BARBEFORE / 4)) ]; then
  passed "R1's old silkscreen bar is gone ($bar of its $BARBEFORE pixels left)"
else
  failed "R1's old silkscreen bar is still drawn ($bar of $BARBEFORE pixels)"
fi
# R2 kept its own definition.
set -- $(pad_run "$BX" $((BY + 3)))
bar=$(silk_row $((BX - 18)) "$BARY" 37)
if [ -n "${2:-}" ] && [ $(($2 - $1)) -lt $((2 * WIDE)) ] && [ "$bar" -ge $((BARBEFORE - 2)) ]; then
  passed "R2 keeps its small pad (x $1 to $2) and its bar"
else
  failed "R2 changed: its pad runs ${1:-?}..${2:-?}, its bar has $bar pixels"
fi

# ---- The library's item changed after R1 took it ----------------------------------------------

# A librarian changes "Wide" in its library: its box now reaches twice as far
# above the pad. "Update Definition..." on R1 with "Wide" chosen again brings
# the change in, though the board holds a copy of the item already.
"$PROJECTGEN" --replace definitions "$WORK/Other.p3p" Main "$LIBRARY" Wide taller >"$WORK/taller" ||
  fail "the library could not be written again"
set -- $(grep '^box ' "$WORK/taller")
TALL=$((${3:-0} / ZOOM))
[ "$TALL" -lt "$TOP" ] || fail "the library's changed box does not reach higher"
tall_top() { silk_row $((AX + LEFT + 5)) $((AY + TALL)) $((RIGHT - LEFT - 10)); }
TALLBEFORE=$(tall_top)
update_definition_of_r1
rest_off_view
# The board is drawn again once the definition is exchanged: waited for.
tall_box_drawn() {
  shoot
  top=$(tall_top)
  side=$(silk_column $((AX + LEFT)) $((AY + TALL + 5)) $((-TOP - TALL - 10)))
  [ "$top" -ge $((RIGHT - LEFT - 14)) ] && [ "$side" -ge $((-TOP - TALL - 14)) ]
}
if poll_for 50 tall_box_drawn; then
  passed "the changed \"Wide\" came in: R1's box reaches up to its new top ($top pixels along it, $side down its side; $TALLBEFORE before)"
else
  failed "after the library's change R1 shows $top pixels along the new top (of $((RIGHT - LEFT - 10))) and $side down its side (of $((-TOP - TALL - 10)))"
fi
if window_named "^Pelmora3$"; then
  failed "a question came though R1 alone stands on its definition"
  answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Escape
fi
finish_checks
