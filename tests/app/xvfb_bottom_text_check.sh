#!/bin/sh
# The texts of parts on the bottom side go where the pointer and the arrow
# keys take them, on the README's first board (pl3_projectgen firstdesign:
# R1, R2 and C1 over a GND plane, each designator over the middle of its
# part's body, the grid 1 mm) on a private X server, each move saved and
# listed with pl3_projectgen before and after:
#   - R1 taken by its body, flipped by Space and put down by Enter: saved on
#     the bottom side; the pick menu on its letters names the layer its
#     designator is drawn on, the bottom silkscreen (its line is wider than
#     the top part R2's "Designator - Top Silkscreen");
#   - R1's designator from the pick menu carried right and up, off the
#     board, and put down by a click: saved as far right and up as the hand
#     went from the click that took it, nothing else changed; taken again by
#     a press on its letters there and dragged right and up: saved so;
#     taken and moved by Right, Right and Enter: saved right, not down or up;
#   - R2's designator (a top part) moved by Up and Enter: saved up;
#   - C1 turned by "." and flipped by Space in hand, put down: its
#     designator carried right and up is saved right and up.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_bottom_text_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_bottom_text_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_bottom_text_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_bottom_text_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000  # the board's grid
ITEM=Main
open_first_design
keep_free_bar
listed "$WORK/listing.0"
cp "$WORK/listing.0" "$WORK/last.txt"
xy() { echo "$(sx "$1") $(sy "$2")"; }
designator_xy() { xy $(listed_designator_at "$WORK/last.txt" "$1"); }

# The board saved and listed after a step, against the listing before it:
# WHO's designator moved by DX DY world units within two grid steps (0 for
# an axis that must not move at all, "+" or "-" for one that must move that
# way by any amount), nothing else changed: saved_moved WHAT WHO DX DY.
saved_moved() {
  save_open_board
  listed "$WORK/now.txt"
  if [ "$(grep -v "^text $2 designator " "$WORK/last.txt")" != "$(grep -v "^text $2 designator " "$WORK/now.txt")" ]; then
    failed "$1: the saved board changed beyond $2's designator:"
    diff "$WORK/last.txt" "$WORK/now.txt"
  else
    set -- "$1" "$2" "$3" "$4" $(listed_designator_at "$WORK/last.txt" "$2") $(listed_designator_at "$WORK/now.txt" "$2")
    dx=$(($7 - $5)) dy=$(($8 - $6))
    echo "$1: $2's designator saved at $7 $8, moved $dx $dy"
    if axis_fits "$dx" "$3" && axis_fits "$dy" "$4"; then
      passed "$1: $2's designator saved moved $dx,$dy, the way the hand took it"
    else
      failed "$1: $2's designator saved moved $dx,$dy, not $3,$4"
    fi
  fi
  cp "$WORK/now.txt" "$WORK/last.txt"
  keep_free_bar
}
axis_fits() {
  case $2 in
    0) [ "$1" -eq 0 ] ;;
    +) [ "$1" -gt 0 ] ;;
    -) [ "$1" -lt 0 ] ;;
    *) off=$(($1 - $2)) && [ "${off#-}" -le $((2 * MM)) ] && [ $(($1 * $2)) -gt 0 ] ;;
  esac
}
# A part taken by its body, turned or flipped by KEYS in hand and put down
# by Enter, the board saved and listed: turned_over WHO KEYS...
turned_over() {
  who=$1
  shift
  turn_over "$who" $(xy $(listed_part_at "$WORK/last.txt" "$who")) "$@"
  save_open_board
  listed "$WORK/last.txt"
  keep_free_bar
}
# The text of the pick menu's first line at PICKX PICKY in the last
# screenshot: where its ink ends, in pixels from the menu's left, short of
# the menu's right border (the last column of ink, after a gap).
first_line_end() {
  convert "$WORK/shot.png" -crop "320x17+$((PICKX + 6))+$((PICKY + 3))" +repage -colorspace Gray -threshold 50% \
    -negate -scale "320x1!" -threshold 0 -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ]+' 'NR > 1 && $0 !~ /#000000|gray\(0\)/ { ink[++n] = $1 }
      END { for (i = n; i > 1; i--) if (ink[i] - ink[i - 1] > 3) { print ink[i - 1] + 1; exit } print 0 }'
}
# The pick menu on WHO's letters opened and closed again by Escape: its
# first line's end in LINE_END.
menu_line_end() {
  arm_select
  set -- $(designator_xy "$1")
  PICKX=$1 PICKY=$2
  click_at "$1" "$2"
  LINE_END=0
  if within 30 pick_menu_shown; then
    LINE_END=$(first_line_end)
    xdotool key Escape
    within 50 pick_menu_gone || failed "Escape left the pick menu open"
  fi
}

# ---- R1 on the bottom: the pick menu names its designator's layer -------------------------------
turned_over R1 space
grep -q "^symbol R1 .* 1$" "$WORK/last.txt" && passed "R1 flipped in hand is saved on the bottom side" ||
  failed "R1 is not saved on the bottom side: $(grep '^symbol R1 ' "$WORK/last.txt")"
menu_line_end R2
TOP_END=$LINE_END
menu_line_end R1
BOTTOM_END=$LINE_END
echo "the pick menu's first line ends $TOP_END pixels in on R2, $BOTTOM_END on R1"
if [ "$TOP_END" -gt 100 ] && [ "$BOTTOM_END" -gt $((TOP_END + 10)) ]; then
  passed "the pick menu names the bottom part's designator on a longer layer name than the top part's"
else
  failed "the pick menu's line for the bottom part's designator is no longer than the top part's ($BOTTOM_END, $TOP_END)"
fi
mouse_off_view

# ---- R1's designator by the pick menu, a press, and the keys ------------------------------------
# The text goes as far as the hand went from the click that took it.
carried_by() { echo $(((HANDX - PICKX) * ZOOM)) $(((HANDY - PICKY) * ZOOM)); }
if take_from_menu "R1's designator" $(designator_xy R1) 0; then
  carry 40 -50
  xdotool click 1
  saved_moved "the bottom R1's designator carried right and up" R1 $(carried_by)
fi
# A press on the letters where the designator now stands, away from the
# body: the text alone is under it and the press takes it at once.
set -- $(designator_xy R1)
PICKX=$1 PICKY=$2
focus_frame
mouse_seen_at "$1" "$2"
xdotool mousedown 1
if within 20 pick_menu_shown; then
  failed "a press on the bottom R1's letters away from its body opened a menu"
  xdotool mouseup 1
  xdotool key Escape
else
  glide "$PICKX" "$PICKY" $((PICKX + 30)) $((PICKY - 20))
  xdotool mouseup 1
  within 50 free_now || failed "the release did not put R1's designator down"
  saved_moved "the bottom R1's designator dragged right and up by a press on its letters" R1 \
    $((30 * ZOOM)) $((-20 * ZOOM))
fi
# Arrow keys one by one, each seen to move what is in hand.
keys_in_hand() { for key in "$@"; do view_changes 50 "$key moved nothing in hand" xdotool key "$key"; done; }
if take_here "R1's designator" $(designator_xy R1); then
  keys_in_hand Right Right
  xdotool key Return
  within 50 free_now || failed "Enter did not put R1's designator down"
  saved_moved "the bottom R1's designator moved by Right, Right and Enter" R1 + 0
fi

# ---- A top part's designator by the keys ----------------------------------------------------------
if take_from_menu "R2's designator" $(designator_xy R2) 0; then
  keys_in_hand Up
  xdotool key Return
  within 50 free_now || failed "Enter did not put R2's designator down"
  saved_moved "the top R2's designator moved by Up and Enter" R2 0 -
fi

# ---- C1 turned and on the bottom --------------------------------------------------------------------
turned_over C1 period space
grep "^symbol C1 " "$WORK/last.txt"
if take_from_menu "C1's designator" $(designator_xy C1) 0; then
  carry 40 -40
  xdotool click 1
  saved_moved "the turned bottom C1's designator carried right and up" C1 $(carried_by)
fi
finish_checks
