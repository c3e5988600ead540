#!/bin/sh
# The project tree in the "Workspace" pane on a private X server: a right
# click in the empty tree offers "Add project to workspace...", the real open
# dialog takes the project's path and the tree shows the project with its
# board (pixels of the two rows); a double click on the board's row opens it
# in a board window showing its tracks. "Create Folder" on the project's row
# adds a folder row; after Exit "default.p3w" in the configuration folder
# names the project, and the next start shows it in the tree again. A
# workspace that cannot be written at the next Exit is told in a box, and the
# one saved before is kept.
#   usage: xvfb_project_tree_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_project_tree_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_project_tree_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_project_tree_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Demo.p3p"
"$PROJECTGEN" write "$PROJECT" Main >/dev/null || fail "the test project could not be written"

# Dark pixels (text and icons) in a row of the tree: x y w h of the frame.
row_ink() {
  convert "$WORK/shot.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace Gray -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The project's row and its board's row below it: fails with $1 when either is empty.
project_rows_shown() {
  root=$(row_ink 4 44 180 16)
  board=$(row_ink 20 61 160 16)
  [ "$root" -gt 30 ] || fail "$1: no project row in the tree ($root)"
  [ "$board" -gt 20 ] || fail "$1: no board row under the project ($board)"
}

start_xvfb
start_program

# The tree fills the top of the Workspace pane at the frame's left.
shoot
[ "$(row_ink 4 44 180 34)" -lt 5 ] || fail "the tree is not empty at start"
xdotool mousemove $((X + 60)) $((Y + 160)) click 3
sleep 0.7
shoot
[ "$(row_ink 62 162 170 40)" -gt 40 ] || fail "no context menu in the tree"
echo "passed: a right click in the empty tree showed its menu"
xdotool key Down Return
wait_for 50 "no open dialog" window_focused "^Open$"
xdotool type --delay 10 "$PROJECT"
xdotool key Return
wait_for 50 "the open dialog stayed" no_window_named "^Open$"
sleep 1
shoot
project_rows_shown "after adding the project"
echo "passed: Add project to workspace... showed the project ($root) and its board ($board)"

xdotool mousemove $((X + 75)) $((Y + 69)) click --repeat 2 --delay 80 1
wait_for 100 "no board window after the double click" view_shown
sleep 0.5
find_view
set -- $(view_colour) 0
[ "$2" -gt 100 ] || fail "the opened board shows no track ($*)"
echo "passed: a double click on the board's row opened it (#$1, $2 pixels)"

# The project's row, "Create Folder": a folder row below the board.
xdotool mousemove $((X + 60)) $((Y + 52)) click 3
sleep 0.7
xdotool key Down Return
sleep 1
shoot
folder=$(row_ink 20 78 160 16)
[ "$folder" -gt 20 ] || fail "no folder row after Create Folder ($folder)"
echo "passed: Create Folder added a row under the project ($folder)"
exit_program

WORKSPACE=$(find "$WORK/config" -iname default.p3w | head -n 1)
[ -n "$WORKSPACE" ] || fail "no default.p3w in the configuration folder after Exit"
grep -aq "PL3WORKSPACE" "$WORKSPACE" || fail "default.p3w lacks its tag"
grep -aq "Demo.p3p" "$WORKSPACE" || fail "default.p3w does not name the project"
echo "passed: Exit saved the workspace with the project in $WORKSPACE"

start_program
sleep 0.5
shoot
project_rows_shown "at the next start"
echo "passed: the next start showed the project and its board again ($root, $board)"

# A workspace that cannot be written at Exit (a folder stands where its new
# copy is made first): a box captioned "Pelmora3" names the file and why, its
# OK ends the program, and the workspace saved before stays as it was.
cp "$WORKSPACE" "$WORK/workspace.before"
mkdir "$WORKSPACE.saving"
open_file_menu
xdotool key x
wait_for 50 "no box for the workspace that could not be written" window_named "^Pelmora3$"
sleep 0.5
shoot
cp "$WORK/shot.png" "$OUT/xvfb_project_tree_check_workspace_box.png" 2>/dev/null
echo "passed: a box told that the workspace could not be written"
answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return
wait_for_exit
cmp -s "$WORKSPACE" "$WORK/workspace.before" || fail "the workspace saved before changed"
echo "passed: the workspace saved before stayed as it was"
finish_checks
