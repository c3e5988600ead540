#!/bin/sh
# A board text placed with the text tool is picked again, on a private X
# server, on the README's first board (pl3_projectgen firstdesign):
# "Insert", "Text", "ABC" typed in "Edit Text", Enter, and a click in the
# view's top half, away from the parts, puts the text down; Escape ends the
# tool. Space ("Select") and a click on the text's letters take it in hand
# (the menu bar changes as it does for whatever is in hand); carried 80
# pixels right and clicked down, its letters stand there and are gone from
# where they were.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_text_pick_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_text_pick_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_text_pick_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_text_pick_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_design
keep_free_bar
cp "$WORK/shot.png" "$WORK/empty.png"
# The pixels of a box of the view that differ from the board before the
# text was placed: ink_at X Y (a box 60 by 30 pixels about the point).
ink_at() { changed_between "$WORK/empty.png" "$WORK/shot.png" $(($1 - 30)) $(($2 - 15)) 60 30; }

TX=$((VX + VW / 2)) TY=$((VY + VH / 6))
insert_text ABC || fail "no text to place"
glide $((TX - 20)) $((TY - 10)) "$TX" "$TY"
xdotool click 1
sleep 0.3  # a person's pace: the text lands, then Escape ends the tool
focus_frame
xdotool key Escape
within 50 free_now || failed "the text tool stayed after Escape"
mouse_off_view
placed=$(ink_at "$TX" "$TY")
[ "$placed" -gt 20 ] || fail "the text ABC was not put down at $TX,$TY ($placed pixels)"
passed "the text ABC put down at $TX,$TY ($placed pixels)"

# The letters' pixel nearest the point the text was placed at.
set -- $(convert "$WORK/empty.png" "$WORK/shot.png" -crop 60x30+$((TX - 30))+$((TY - 15)) +repage \
  -compose difference -composite -threshold 10% txt:- 2>/dev/null |
  awk -F'[,:]' 'NR > 1 && $0 !~ /#000000|black/ { d = ($1 - 30) ^ 2 + ($2 - 15) ^ 2
      if (best == "" || d < best) { best = d; x = $1; y = $2 } } END { if (best != "") print x, y }')
[ $# -eq 2 ] || fail "no letter of ABC found about $TX,$TY"
LX=$((TX - 30 + $1)) LY=$((TY - 15 + $2))
if take_here "the text ABC by its letters" "$LX" "$LY"; then
  passed "Space and a click on the letters of ABC took it in hand"
  carry 80 0
  xdotool click 1
  within 50 free_now || failed "a click did not put ABC down"
  mouse_off_view
  moved() { shoot; [ "$(ink_at $((TX + 80)) "$TY")" -gt 20 ] && [ "$(ink_at "$TX" "$TY")" -lt 5 ]; }
  if within 50 moved; then
    passed "ABC carried 80 pixels right stands there and is gone from where it was"
  else
    failed "ABC carried 80 pixels right: $(ink_at $((TX + 80)) "$TY") pixels there, $(ink_at "$TX" "$TY") where it was"
  fi
fi
exit_without_saving
finish_checks
