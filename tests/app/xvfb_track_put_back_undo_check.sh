#!/bin/sh
# A track taken up and put down as it was leaves no step of its own in the
# history, on the first board of the group move (pl3_projectgen groupmove),
# on a private X server. For each road, C1 is first turned (taken, ".", Enter);
# then VIN's track is taken by its middle and
#   - given its own layer again in "Select Layer" (L, OK), or
#   - sent Rip-up Track (BackSpace), which takes nothing from its middle,
# and put down with Enter. The saved board, listed with pl3_projectgen (parts
# and texts, tracks by their points), then holds C1 turned and the track as
# it was; one Undo (BackSpace with nothing in hand) turns C1 back, so the
# board is saved as it was first opened.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_track_put_back_undo_check.png in OUTPUT_DIR.
#   usage: xvfb_track_put_back_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_track_put_back_undo_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_track_put_back_undo_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
open_first_board
wait_for 50 "the board's plane was not found in the view" locate_board
keep_free_bar
# The saved board: its parts and texts (listing) and its tracks by their points.
board_state() {
  listed "$WORK/state.listing"
  points "$WORK/state.points"
  sort "$WORK/state.listing" "$WORK/state.points" >"$1"
}
board_state "$WORK/base.txt"
set -- $(listed_part_at "$WORK/base.txt" C1)
C1X=$(px "$1") C1Y=$(py "$2")
# The middle of VIN's track between R1 and R2 (the fifth track listed).
set -- $(awk '$1 == "track" && ++k == 5 { print $3, $4, $5, $6 }' "$WORK/points.0")
TRACKX=$(px $((($1 + $3) / 2))) TRACKY=$(py $((($2 + $4) / 2)))

# C1 turned, VIN's track taken, sent the KEY (its dialog answered OK when
# ASKS is "asks") and put down, then one Undo: put_back_then_undo ROAD KEY ASKS.
put_back_then_undo() {
  road=$1 key=$2 asks=$3
  select_tool
  pick_first_at "$C1X" "$C1Y"
  within 50 held_now || { failed "$road: a click on C1 put nothing in hand"; return; }
  view_changes 50 "$road: \".\" did not turn C1 in hand" xdotool key period
  xdotool key Return
  within 50 free_now || failed "$road: Enter did not put C1 down"
  save_open_board_again
  board_state "$WORK/turned.txt"
  if cmp -s "$WORK/base.txt" "$WORK/turned.txt"; then
    failed "$road: C1 was not saved turned"
    return
  fi
  select_tool
  pick_first_at "$TRACKX" "$TRACKY"
  within 50 held_now || { failed "$road: a click on VIN's track put nothing in hand"; return; }
  xdotool key "$key"
  if [ "$asks" = asks ]; then
    wait_for 50 "$road: no Select Layer came up" window_named "^Select Layer$"
    focus_window "$(xdotool search --name "^Select Layer$" | head -n 1)"
    xdotool key Return
    wait_for 50 "$road: Select Layer did not close on Enter" window_gone "^Select Layer$"
  fi
  xdotool key Return
  within 50 free_now || failed "$road: Enter did not put the track down"
  save_open_board_again
  board_state "$WORK/down.txt"
  same_listing "$road: the track put down" "$WORK/turned.txt" "$WORK/down.txt"
  view_key BackSpace
  save_open_board_again
  board_state "$WORK/undone.txt"
  same_listing "$road: one Undo after the track was put down turns C1 back" "$WORK/base.txt" "$WORK/undone.txt"
  # A road that failed leaves the board changed: the next starts from it.
  cp "$WORK/undone.txt" "$WORK/base.txt"
}

put_back_then_undo "Set Layer to the track's own layer" l asks
put_back_then_undo "Rip-up Track on the track's middle" BackSpace none
finish_checks
