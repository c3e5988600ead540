#!/bin/sh
# Markers removed while one of them is held, checked on a private X server by
# the pixels of screenshots and the saved board read back. A project made by
# pl3_projectgen holds a board whose net GND passes 7.5 thou under net SIG's
# track; "Perform Full DRC" marks it. "Select" (Space over an empty spot) and
# a click on a marker's label take the marker in hand; then:
# - Tools, "Remove Info Boxes": the program goes on, the selection ends (the
#   menu bar loses its Selection menu), every marker leaves the view and the
#   saved board holds none;
# - "Perform Full DRC" again with a marker in hand: the program goes on and
#   the saved board holds the markers of one run, as many as the first run
#   left.
# Through it all the board's items stay where the project put them.
#   usage: xvfb_marker_held_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_marker_held_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_marker_held_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_marker_held_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

open_drc_board
"$PROJECTGEN" points "$PROJECT" Main >"$WORK/generated" || fail "the project's board could not be read"
mouse_off() { mouse_off_view; }
mouse_off
shoot
cp "$WORK/shot.png" "$WORK/before.png"

# The menu bar while something is selected: "Selection" and "Options" stand
# after "Config", moving "Tools" and "DRC" right by 111 pixels.
SELECTION_SHIFT=111
# The program runs, and has not met an exception (its crash report's dialog).
program_lives() { kill -0 "$PROGRAM_PID" 2>/dev/null && ! window_named "^Pelmora3 Error$"; }
# The board's markers as saved: "$WORK/markers", their count in MARKERS.
saved_markers() {
  save_open_board
  "$PROJECTGEN" markers "$PROJECT" Main >"$WORK/markers" || fail "the saved board could not be read"
  MARKERS=$(grep -c '^marker ' "$WORK/markers")
}
# The items of the saved board are those the project was written with.
check_items_kept() {
  "$PROJECTGEN" points "$PROJECT" Main >"$WORK/points" || fail "the saved board could not be read"
  if cmp -s "$WORK/generated" "$WORK/points"; then
    passed "the saved board's $(wc -l <"$WORK/points") items are where the project put them ($1)"
  else
    failed "the saved board's items changed ($1):"
    diff "$WORK/generated" "$WORK/points"
  fi
}
# No marker beside the fault: LABEL as it was before the first run.
markers_gone() { ! marker_drawn; }
# The menu bar holds the Selection and Options menus of something in hand:
# its titles after "Config" differ from those of the first screenshot.
selection_menus_shown() {
  shoot
  menu_bar_held "$WORK/before.png"
}
selection_menus_gone() { ! selection_menus_shown; }
# A marker's label in hand: "Select" over an empty corner of the view, then a
# click on the label's white pixels that the run drew in LABEL, at the one
# farthest from the board's pads and tracks (where two markers' labels
# overlap, the first of the menu the click offers). Passed when the menu bar
# shows the Selection menu.
hold_marker() {
  mouse_off
  shoot
  cp "$WORK/shot.png" "$WORK/marked.png"
  LX=${LABEL#*+}
  LX=${LX%%+*}
  LY=${LABEL##*+}
  LW=${LABEL%%x*}
  LH=${LABEL#*x}
  LH=${LH%%+*}
  convert "$WORK/before.png" "$WORK/marked.png" -crop "$LABEL" +repage -compose difference -composite \
    -threshold 0 "$WORK/new.png" 2>/dev/null
  {
    convert "$WORK/marked.png" -crop "$LABEL" +repage -fill black +opaque white "$WORK/new.png" \
      -compose multiply -composite -depth 8 txt:- 2>/dev/null | sed -n 's/^\([0-9]*\),\([0-9]*\):.*#FFFFFF.*/label \1 \2/p'
    convert "$WORK/before.png" -crop "$((LW + 40))x$((LH + 40))+$((LX - 20))+$((LY - 20))" +repage -depth 8 txt:- \
      2>/dev/null | grep -v '#000000\|#FFFF00' | sed -n 's/^\([0-9]*\),\([0-9]*\):.*/item \1 \2/p'
  } >"$WORK/pixels"
  set -- $(awk '$1 == "item" { ix[n] = $2 - 20; iy[n] = $3 - 20; n++ }
                $1 == "label" { lx[m] = $2; ly[m] = $3; m++ }
                END {
                  best = -1
                  for (i = 0; i < m; i++) {
                    d = 1e9
                    for (j = 0; j < n; j++) {
                      e = (lx[i] - ix[j]) ^ 2 + (ly[i] - iy[j]) ^ 2
                      if (e < d) d = e
                    }
                    if (d > best) { best = d; bx = lx[i]; by = ly[i] }
                  }
                  if (best >= 0) printf "%d %d\n", bx, by
                }' "$WORK/pixels")
  [ -n "${2:-}" ] || fail "no label drawn beside the fault"
  HOLDX=$((LX + $1))
  HOLDY=$((LY + $2))
  mouse_seen_at $((VX + 30)) $((VY + VH - 30))
  focus_frame
  xdotool key space
  if pick_at_until "$HOLDX" "$HOLDY" selection_menus_shown; then
    passed "a click on the label at $HOLDX,$HOLDY takes the marker in hand (the Selection menu is shown)"
  else
    fail "a click on the label at $HOLDX,$HOLDY took nothing in hand"
  fi
  glide "$HOLDX" "$HOLDY" $((HOLDX + 20)) $((HOLDY - 20))
}

# ---- The first run's markers --------------------------------------------------------------------
perform_full_drc
mouse_off
check_marker_drawn
saved_markers
FIRST=$MARKERS
[ "$FIRST" -gt 0 ] && passed "the run left $FIRST markers in the saved board" || fail "the run saved no marker"

# ---- Tools, Remove Info Boxes with a marker in hand ---------------------------------------------
hold_marker
xdotool key alt+t
wait_for 150 "Alt+T opened no Tools menu" menu_shown $((X + 224 + SELECTION_SHIFT))
xdotool key i
mouse_off
within 100 selection_menus_gone || failed "the Selection menu stayed after Remove Info Boxes"
if within 100 markers_gone; then
  passed "every marker left the view"
else
  failed "markers stay painted beside the fault ($CHANGED pixels)"
fi
program_lives || fail "the program ended or met an exception when the info boxes were removed with one in hand"
passed "the program goes on after Remove Info Boxes with a marker in hand"
saved_markers
[ "$MARKERS" -eq 0 ] && passed "the saved board holds no marker" ||
  { failed "the saved board holds $MARKERS markers:"; cat "$WORK/markers"; }
check_items_kept "after the removal"

# ---- Perform Full DRC with a marker in hand -----------------------------------------------------
perform_full_drc
mouse_off
check_marker_drawn
hold_marker
perform_full_drc $((X + 366 + SELECTION_SHIFT))
program_lives || fail "the program ended or met an exception when the check ran with a marker in hand"
passed "the program goes on after a check run with a marker in hand"
saved_markers
[ "$MARKERS" -eq "$FIRST" ] && passed "the saved board holds the $MARKERS markers of one run" ||
  { failed "the saved board holds $MARKERS markers, the run leaves $FIRST:"; cat "$WORK/markers"; }

# ---- Shift+F8 with nothing in hand, and the board read back ---------------------------------------
mouse_off
focus_frame
xdotool key shift+F8
within 100 markers_gone || failed "Shift+F8 left markers beside the fault ($CHANGED pixels)"
saved_markers
[ "$MARKERS" -eq 0 ] && passed "Shift+F8 removed every marker of the saved board" ||
  failed "the saved board holds $MARKERS markers after Shift+F8"
check_items_kept "at the end"
finish_checks
