#!/bin/sh
# The texts of placed symbols moved as a designer moves them, on a private X
# server, on the README's first schematic (pl3_projectgen firstschematic:
# R1, R2 and C1 wired and packaged, each showing its designator over it and
# its value under it), checked by the pixels of screenshots and by the
# saved design listed (pl3_projectgen listing) before and after each step:
#   - "Edit", "Edit", a press on R2's designator and a move of some 45
#     pixels in small steps: the designator follows the mouse (its ghost at
#     the mouse, nothing left at its place) and the release puts it down
#     there; saved, R2's designator alone moved three grid steps; Undo puts
#     it back (the design as it was) and Redo moves it again, each drawn so;
#   - "Edit", "Edit", a click on R1's designator and a click without moving:
#     R1's designator stays where it was, drawn and saved; the same with
#     Escape before the second click;
#   - a press on R2's value with no tool armed and a drag: the value
#     follows and is put down; the view changes only where the value stood
#     and where it went (no ghost is left anywhere else); saved, R2's value
#     alone moved; a second drag moves it on, clear of the net name VOUT;
#   - "Edit", "Edit" and a click on the lower part of R2's value, at three
#     points of its letters: no choice menu opens, the value is taken at
#     once (its ghost, in its dashed box, stands there), and Escape puts it
#     back;
#   - saved, closed and opened again: every text where it was shown;
#   - R1 mirrored by Shift+M, its value dragged: it follows the mouse and is
#     put down where the hand left it; two Undos give the design back;
#   - one step out ("u"), R1's value taken and carried far below and left of
#     its symbol: it stops following one inch from the symbol's body, and
#     is put down within that inch.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_symbol_texts_check.png in OUTPUT_DIR; XVFB_SHOTS
# names a folder that keeps all of them.
#   usage: xvfb_symbol_texts_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_texts_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_texts_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

STEP=1828800  # 1/20 inch, the page's grid
INCH=36576000
TEXT=808000   # the colour of the parts' texts (and of a text's ghost)

open_first_schematic
find_view
mouse_off_view
echo "view ${VW}x${VH} at $VX,$VY; zoom $ZOOM"

# A text's point in a listing: text_point FILE DESIGNATOR KIND -> "x y" (world).
text_point() { awk -v d="$2" -v k="$3" '$1 == "text" && $2 == d && $3 == k { print $4, $5 }' "$1"; }
# The screen box where a text stands about its point (a designator stands
# over its point, a value under it), as "x y w h": text_area FILE DESIGNATOR
# KIND; text_box the box of its ink there in the last screenshot, grown by
# two pixels (the area when nothing is drawn there).
text_area() {
  set -- "$3" $(text_point "$1" "$2" "$3")
  tx=$(sx "$2") ty=$(sy "$3")
  if [ "$1" = designator ]; then
    echo $((tx - 30)) $((ty - 28)) 60 31
  else
    echo $((tx - 30)) $((ty - 3)) 60 31
  fi
}
text_box() {
  set -- $(text_area "$@")
  trim=$(convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "#$TEXT" -format "%@" info: 2>/dev/null)
  case "$trim" in
    *x*+*+*) ;;
    *) echo "$@"; return ;;
  esac
  bw=${trim%%x*} rest=${trim#*x}
  bh=${rest%%+*} rest=${rest#*+}
  echo $(($1 + ${rest%%+*} - 2)) $(($2 + ${rest#*+} - 2)) $((bw + 4)) $((bh + 4))
}
# The text's pixels in a screen box of the last screenshot: ink X Y W H.
ink() { count_colour "$1" "$2" "$3" "$4" "$TEXT"; }
# A pixel of a text's stroke in the box, the one nearest the box's centre
# (or, with "low", nearest the middle of its bottom edge): stroke X Y W H [low].
stroke() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage txt:- 2>/dev/null |
    awk -v x0="$1" -v y0="$2" -v w="$3" -v h="$4" -v low="${5:-}" -v c="#$TEXT" '
      $3 == c { split($1, p, /[,:]/); x = p[1] + 0; y = p[2] + 0
                ty = low == "" ? h / 2 : h; d = (x - w / 2) ^ 2 + (y - ty) ^ 2
                if (best == "" || d < best) { best = d; bx = x; by = y } }
      END { if (best != "") print x0 + bx, y0 + by }'
}
sort "$WORK/listing.0" >"$WORK/sorted.0"
# Whether two listings differ only in the lines of one text, moved by
# DX DY grid steps, give or take one: moved_alone WHAT FROM TO DESIGNATOR KIND DX DY.
moved_alone() {
  what=$1 from=$2 to=$3 who=$4 kind=$5 wantx=$6 wanty=$7
  if [ "$(grep -v "^text $who $kind " "$from")" != "$(grep -v "^text $who $kind " "$to")" ]; then
    failed "$what: the saved design changed beyond $who's $kind:"
    diff "$from" "$to"
    return
  fi
  set -- $(text_point "$from" "$who" "$kind") $(text_point "$to" "$who" "$kind")
  sdx=$((($3 - $1) / STEP)) sdy=$((($4 - $2) / STEP))
  echo "$what: $who's $kind saved at $3,$4, moved $sdx,$sdy grid steps"
  ex=$((sdx - wantx)) ey=$((sdy - wanty))
  if [ "${ex#-}" -le 1 ] && [ "${ey#-}" -le 1 ] && [ $(($3 - $1)) -ne 0 -o $(($4 - $2)) -ne 0 ]; then
    passed "$what: the saved design holds $who's $kind moved where it was put down, nothing else changed"
  else
    failed "$what: $who's $kind moved $sdx,$sdy grid steps, not about $wantx,$wanty"
  fi
}
# The hand: the mouse held down on X Y, then carried by DX DY in small steps
# from where the program set it (the pick puts it on the text's point), and
# the screen shot before the release: carry_text X Y DX DY.
press_and_carry() {
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a hand's pace: the mouse rests on the text before the press
  xdotool mousedown 1
  sleep 0.5  # the press takes the text and sets the mouse on its point
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/') "$3" "$4"
  for k in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + $3 * k / 8)) $(($2 + $4 * k / 8))
    sleep 0.12  # small moves with pauses, as a hand drags
  done
  HANDX=$(($1 + $3)) HANDY=$(($2 + $4))
}
# The text in hand shown at the mouse and no more at its place: follows
# X Y W H (its place).
follows() {
  shoot
  [ "$(ink "$1" "$2" "$3" "$4")" -eq 0 ] && [ "$(ink $((HANDX - 35)) $((HANDY - 30)) 70 60)" -gt 20 ]
}
drawn_at() { shoot; [ "$(ink "$1" "$2" "$3" "$4")" -gt 20 ]; }
# A text in hand is drawn as its ghost, in a dashed box; put back it has none.
BOX=C0C000
in_hand() { shoot; [ "$(count_colour $(($1 - 6)) $(($2 - 6)) $(($3 + 12)) $(($4 + 12)) "$BOX")" -gt 20 ]; }
put_back() { drawn_at "$@" && [ "$(count_colour $(($1 - 6)) $(($2 - 6)) $(($3 + 12)) $(($4 + 12)) "$BOX")" -eq 0 ]; }
gone_from() { shoot; [ "$(ink "$1" "$2" "$3" "$4")" -eq 0 ]; }

# ---- 5: R2's designator pressed and dragged, Undo, Redo -------------------------
set -- $(text_box "$WORK/sorted.0" R2 designator)
OLD="$*"
[ "$(ink $OLD)" -gt 20 ] || fail "R2's designator is not shown over R2 ($OLD)"
choose_from_menu 110 Edit e
set -- $(stroke $OLD)
press_and_carry "$1" "$2" 45 0
if within 30 follows $OLD; then
  passed "R2's designator pressed and dragged follows the mouse, nothing left at its place"
else
  failed "R2's designator does not follow the mouse ($(ink $OLD) pixels at its place, $(ink $((HANDX - 35)) $((HANDY - 30)) 70 60) at the mouse)"
fi
xdotool mouseup 1
mouse_off_view
save_open_board
listed "$WORK/sorted.1"
moved_alone "R2's designator dragged" "$WORK/sorted.0" "$WORK/sorted.1" R2 designator 3 0
set -- $(text_box "$WORK/sorted.1" R2 designator)
NEW="$*"
within 30 drawn_at $NEW && gone_from $OLD && passed "R2's designator is drawn where it was put down" ||
  failed "R2's designator is not drawn where it was put down ($(ink $NEW) pixels there, $(ink $OLD) at its old place)"
view_key BackSpace
within 30 drawn_at $OLD && gone_from $NEW && passed "Undo draws R2's designator back at its place" ||
  failed "Undo did not bring R2's designator back ($(ink $OLD) pixels at its place, $(ink $NEW) where it was put)"
save_open_board
listed "$WORK/sorted.u"
same_listing "Undo of the designator's move" "$WORK/sorted.0" "$WORK/sorted.u"
view_key shift+BackSpace
within 30 drawn_at $NEW && gone_from $OLD && passed "Redo draws R2's designator where it was put down again" ||
  failed "Redo did not move R2's designator again ($(ink $NEW) pixels where it was put, $(ink $OLD) at its place)"
save_open_board
listed "$WORK/sorted.r"
same_listing "Redo of the designator's move" "$WORK/sorted.1" "$WORK/sorted.r"

# ---- 5: R1's designator clicked, then a click without moving; and Escape ----------
set -- $(text_box "$WORK/sorted.1" R1 designator)
R1D="$*"
for ending in click Escape; do
  choose_from_menu 110 Edit e
  set -- $(stroke $R1D)
  click_at "$1" "$2"
  if [ "$ending" = click ]; then
    xdotool click 1
  else
    xdotool key Escape
  fi
  sleep 0.3
  mouse_off_view
  within 30 drawn_at $R1D && passed "R1's designator clicked, then a $ending: drawn where it was" ||
    failed "R1's designator clicked, then a $ending: not drawn at its place ($(ink $R1D) pixels)"
done
# Put down where it stood, it is saved there (Escape changed nothing to save).
save_open_board_again
listed "$WORK/sorted.c"
same_listing "R1's designator clicked and put down without a move" "$WORK/sorted.1" "$WORK/sorted.c"

# ---- 6: R2's value dragged with no tool armed, twice ------------------------------
set -- $(text_box "$WORK/sorted.1" R2 value)
OLD="$*"
shoot
cp "$WORK/shot.png" "$WORK/before_value.png"
set -- $(stroke $OLD)
press_and_carry "$1" "$2" 0 45
if within 30 follows $OLD; then
  passed "R2's value dragged follows the mouse, nothing left at its place"
else
  failed "R2's value does not follow the mouse ($(ink $OLD) pixels at its place, $(ink $((HANDX - 35)) $((HANDY - 30)) 70 60) at the mouse)"
fi
xdotool mouseup 1
mouse_off_view
save_open_board
listed "$WORK/sorted.2"
moved_alone "R2's value dragged" "$WORK/sorted.1" "$WORK/sorted.2" R2 value 0 3
set -- $(text_box "$WORK/sorted.2" R2 value)
NEW="$*"
# The view changed where the value stood and where it went, nowhere else.
stray=$(convert "$WORK/before_value.png" "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage \
  -compose difference -composite -threshold 0 -fill black \
  -draw "rectangle $(($1 - VX - 4)),$(($2 - VY - 4)) $(($1 + $3 - VX + 4)),$(($2 + $4 - VY + 4))" \
  -draw "$(set -- $OLD; echo "rectangle $(($1 - VX - 4)),$(($2 - VY - 4)) $(($1 + $3 - VX + 4)),$(($2 + $4 - VY + 4))")" \
  -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
[ "${stray:-1}" -eq 0 ] && passed "putting the value down changed the view only where it stood and where it went" ||
  failed "$stray pixels of the view changed away from the value's two places (a ghost left?)"
drawn_at $NEW && passed "R2's value is drawn where it was put down" ||
  failed "R2's value is not drawn where it was put down ($(ink $NEW) pixels)"
set -- $(stroke $NEW)
press_and_carry "$1" "$2" -30 0
xdotool mouseup 1
mouse_off_view
save_open_board
listed "$WORK/sorted.3"
moved_alone "R2's value dragged a second time" "$WORK/sorted.2" "$WORK/sorted.3" R2 value -2 0

# ---- 7: a click on the lower part of R2's value offers no menu ----------------------
set -- $(text_box "$WORK/sorted.3" R2 value)
VALUE="$*"
shoot
for at in 10 30 50; do
  set -- $VALUE
  set -- $(stroke $(($1 + at - 8)) $(($2 + 10)) 16 $(($4 - 10)) low)
  choose_from_menu 110 Edit e
  PICKX=$1 PICKY=$2
  click_at "$1" "$2"
  if within 10 pick_menu_shown; then
    failed "a click on the lower part of R2's value at $1,$2 opened a choice menu"
    xdotool key Escape
  else
    within 30 in_hand $VALUE && passed "a click on the lower part of R2's value at $1,$2 takes the value at once" ||
      failed "a click on the lower part of R2's value at $1,$2 did not take it"
  fi
  xdotool key Escape
  mouse_off_view
  within 30 put_back $VALUE || failed "Escape did not put R2's value back"
done

# ---- Closed and opened again --------------------------------------------------------
# The values taken and put back with Escape left nothing to save.
exit_without_saving
reopen_newest
listed "$WORK/sorted.5"
same_listing "the schematic closed and opened again" "$WORK/sorted.3" "$WORK/sorted.5"
shoot
for text in "R1 designator" "R2 designator" "R1 value" "R2 value" "C1 designator" "C1 value"; do
  set -- $(text_box "$WORK/sorted.5" $text)
  [ "$(ink "$@")" -gt 20 ] && passed "opened again, $text is drawn where it was saved" ||
    failed "opened again, $text is not drawn where it was saved ($(ink "$@") pixels)"
done

# ---- 7: a text of a mirrored symbol --------------------------------------------------
# R1 mirrored by Shift+M over its body, then its value pressed and dragged
# down and right: the value follows the mouse (a mirrored symbol shows its
# drawing turned over, so the move is turned over too) and is put down
# where the hand left it; two Undos give the design back.
set -- $(layout_point body R1)
focus_frame
mouse_seen_at "$1" "$2"
xdotool key shift+m
save_open_board
listed "$WORK/sorted.m"
mouse_off_view
grep -q "^symbol R1 .* 1$" "$WORK/sorted.m" || failed "Shift+M over R1's body did not mirror R1"
set -- $(text_box "$WORK/sorted.m" R1 value)
OLD="$*"
INK=$(ink $OLD)
[ "$INK" -gt 20 ] || failed "mirrored R1's value is not shown at its point ($OLD)"
# The net name GND stands in the value's box beside it: what stays there is
# measured against what the value drew.
left_behind() {
  shoot
  [ $(($(ink $OLD) * 4)) -lt "$INK" ] && [ "$(ink $((HANDX - 35)) $((HANDY - 30)) 70 60)" -gt 20 ]
}
set -- $(stroke $OLD)
press_and_carry "$1" "$2" 30 45
if within 30 left_behind; then
  passed "a mirrored symbol's value dragged follows the mouse, nothing left at its place"
else
  failed "a mirrored symbol's value does not follow the mouse ($(ink $OLD) of $INK pixels at its place, $(ink $((HANDX - 35)) $((HANDY - 30)) 70 60) at the mouse)"
fi
xdotool mouseup 1
mouse_off_view
save_open_board
listed "$WORK/sorted.mv"
moved_alone "a mirrored symbol's value dragged" "$WORK/sorted.m" "$WORK/sorted.mv" R1 value 2 3
set -- $(text_box "$WORK/sorted.mv" R1 value)
within 30 drawn_at "$@" && passed "the mirrored symbol's value is drawn where it was put down" ||
  failed "the mirrored symbol's value is not drawn where it was put down ($(ink "$@") pixels)"
view_key BackSpace
view_key BackSpace
save_open_board
listed "$WORK/sorted.mu"
same_listing "two Undos of the mirror and the value's move" "$WORK/sorted.5" "$WORK/sorted.mu"

# ---- One inch from the body ---------------------------------------------------------
# One step out about R1's value: it stands in the view's middle, the view
# twice as wide in the design as before.
set -- $(text_point "$WORK/sorted.5" R1 value)
focus_frame
mouse_seen_at "$(sx "$1")" "$(sy "$2")"
view_changes 50 "\"u\" did not zoom out" xdotool key u
mouse_off_view
set -- $(stroke $((VX + VW / 2 - 40)) $((VY + VH / 2 - 10)) 80 40)
[ $# -eq 2 ] || fail "R1's value is not shown in the view's middle after \"u\""
choose_from_menu 110 Edit e
click_at "$1" "$2"
set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
glide "$1" "$2" $((VX + 8)) $((VY + VH - 8))
xdotool click 1
sleep 0.3
mouse_off_view
save_open_board
listed "$WORK/sorted.6"
set -- $(text_point "$WORK/sorted.6" R1 value) $(awk '$1 == "symbol" && $2 == "R1" { print $5, $6 }' "$WORK/sorted.6")
# R1's body (its pins and box): 0.3 inch along from its pin 1, 0.02 inch
# either side of the pins' row; the value's distance from it.
far=$(awk -v x="$1" -v y="$2" -v x0="$3" -v y0="$4" -v step="$STEP" 'BEGIN {
  x1 = x0 + 6 * step; ylo = y0 - 720000; yhi = y0 + 720000
  dx = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0); dy = y < ylo ? ylo - y : (y > yhi ? y - yhi : 0)
  printf "%d\n", sqrt(dx * dx + dy * dy) }')
echo "R1's value put down $far world units (an inch is $INCH) from R1's body"
if [ "$far" -le $((INCH + STEP)) ] && [ "$far" -gt $((INCH / 2)) ]; then
  passed "R1's value carried away stopped following within an inch of R1's body"
else
  failed "R1's value was put down $far world units from R1's body, not within an inch"
fi
finish_checks
