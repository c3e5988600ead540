#!/bin/sh
# Everyday steps on the README's first board (pl3_projectgen firstdesign:
# R1, R2 and C1 over a GND plane, the grid 1 mm) on a private X server, each
# step saved and listed with pl3_projectgen before and after:
#   - C1 taken by its body and carried, then F2: the board is saved as it
#     stood before the move, C1 stays in hand, and a click puts it down
#     where the hand carried it, saved so at the next save.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_board_everyday_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_board_everyday_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_board_everyday_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_board_everyday_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

MM=1440000 # the board's grid
ITEM=Main
open_first_design
keep_free_bar
xy() { echo "$(sx "$1") $(sy "$2")"; }
listed "$WORK/last.txt"
# The board saved again and listed into NOW: resave.
resave() {
  save_open_board_again
  listed "$WORK/now.txt"
}

# ---- F2 with a part in hand ---------------------------------------------------------------------
set -- $(xy $(listed_part_at "$WORK/last.txt" C1))
if take_here "C1 by its body" "$1" $(($2 + 8)); then
  carry 30 0
  before=$(stat -c %.9Y "$PROJECT")
  xdotool key F2
  written_again() { [ "$(stat -c %.9Y "$PROJECT")" != "$before" ]; }
  if within 100 written_again; then
    listed "$WORK/now.txt"
    same_listing "F2 with C1 in hand saves the board as it stood before the move" "$WORK/last.txt" "$WORK/now.txt"
  else
    failed "F2 with C1 in hand did not save the board"
  fi
  if within 30 held_now; then
    passed "C1 stays in hand through F2"
    xdotool click 1
    within 50 free_now || failed "a click did not put C1 down after F2"
    resave
    set -- $(listed_part_at "$WORK/last.txt" C1) $(listed_part_at "$WORK/now.txt" C1)
    if [ $(($3 - $1)) -gt $((2 * MM)) ] && [ "$4" -eq "$2" ]; then
      passed "C1 put down after F2 is saved where the hand carried it ($1,$2 -> $3,$4)"
    else
      failed "C1 put down after F2 is saved at $3,$4 (was $1,$2)"
    fi
    view_key BackSpace
    resave
    same_listing "Undo of the move put down after F2" "$WORK/last.txt" "$WORK/now.txt"
  else
    failed "F2 with C1 in hand dropped the move"
  fi
fi

finish_checks
