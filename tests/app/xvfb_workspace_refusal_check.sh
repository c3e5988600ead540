#!/bin/sh
# "Load workspace..." in the Workspace pane's tree given a file that is no
# workspace, on a private X server: the tree shows the library of
# pl3_projectgen footprint (added by "Add library to workspace..."); "Load
# workspace..." with that library's own path typed into the open dialog
# shows a box captioned "Pelmora3" (the file and why), and after its OK the
# tree still shows the library and its two items; the library read back by
# our reader is the same before and after. Then the good road still loads:
# "Save workspace..", "Remove file from workspace" (the tree empties) and
# "Load workspace..." of the saved file bring the library's rows back.
#   usage: xvfb_workspace_refusal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_workspace_refusal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_workspace_refusal_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_workspace_refusal_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

footprint_library
tree_empty() {
  shoot
  [ "$(tree_ink 4 44 180 50)" -lt 5 ]
}
# The tree's menu stands over the white tree right of and below a click at
# x y of the frame: popup_shown X Y.
popup_shown() {
  shoot
  [ "$(count_colour $((X + $1 + 14)) $((Y + $2 + 6)) 140 40 F0F0F0)" -gt 2000 ]
}
# A right click at x y of the frame, then the menu's entry DOWNS steps down
# (separators are passed over), and the open or save dialog CAPTION given
# PATH: tree_command X Y DOWNS CAPTION PATH.
tree_command() {
  for try in 1 2; do
    xdotool mousemove $((X + $1)) $((Y + $2)) click 3
    poll_for 50 popup_shown "$1" "$2" && break
    xdotool key Escape
  done
  n=0
  while [ "$n" -lt "$3" ]; do xdotool key Down; n=$((n + 1)); done
  xdotool key Return
  wait_for 50 "no dialog \"$4\" from the tree's menu" window_focused "^$4$"
  xdotool type --delay 10 "$5"
  xdotool key Return
  wait_for 50 "the dialog \"$4\" stayed" no_window_named "^$4$"
}

start_xvfb
start_program
tree_command 60 160 2 Open "$LIBRARY"
wait_for 50 "the tree shows no library with two items" library_rows_shown
passed "Add library to workspace... showed the library, Round and SOIC6"

# "Load workspace..." (the third entry of the empty tree's menu) given the library.
tree_command 60 160 3 Open "$LIBRARY"
if poll_for 50 window_named "^Pelmora3$"; then
  passed "a box answered a library given to Load workspace..."
  shoot
  cp "$WORK/shot.png" "$OUT/xvfb_workspace_refusal_box.png" 2>/dev/null
  answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || fail "the box stayed after Return"
else
  failed "Load workspace... given a library said nothing"
fi
if poll_for 30 library_rows_shown; then
  passed "the tree still shows the library and its items"
else
  failed "the tree lost the library after Load workspace... refused it"
fi
library_items after
cmp -s "$WORK/before" "$WORK/after" && passed "the library is as it was" || failed "the library changed"

# The good road: a saved workspace loads the library back into an emptied tree.
WORKSPACE="$WORK/Saved.p3w"
tree_command 60 160 4 "Save As" "$WORKSPACE"
wait_for 50 "no workspace file written" test -s "$WORKSPACE"
for try in 1 2; do
  xdotool mousemove $((X + 60)) $((Y + 52)) click 3
  poll_for 50 popup_shown 60 52 && break
  xdotool key Escape
done
xdotool key Down Down Return
wait_for 50 "Remove file from workspace left the library's rows" tree_empty
tree_command 60 160 3 Open "$WORKSPACE"
if poll_for 50 library_rows_shown; then
  passed "a saved workspace loads the library back"
else
  failed "the saved workspace did not load the library back"
fi
finish_checks
