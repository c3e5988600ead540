#!/bin/sh
# A library in the Workspace tree shows the items saved into it, on a
# private X server with xdotool: the library "Parts.p3l" of pl3_projectgen
# (the symbol AMP) is added by the tree's menu ("Add library to
# workspace...") and opened out; a new schematic symbol saved into it with
# "Save As" as BUF comes into the tree under it at once: more rows of text
# in the Workspace.
#   usage: xvfb_workspace_new_item_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_workspace_new_item_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_workspace_new_item_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_workspace_new_item_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" symbol "$LIBRARY" AMP >/dev/null || fail "no symbol library written"

start_xvfb
start_program
# The Workspace tree: left of the documents, below its caption.
TX=$((X + 5)) TY=$((Y + 45)) TW=185 TH=300
# Rows of the tree holding text (dark pixels), in the last screenshot.
tree_rows() {
  convert "$WORK/shot.png" -crop "${TW}x${TH}+$TX+$TY" +repage -threshold 50% -negate -scale "1x$TH!" \
    -threshold 0 txt:- 2>/dev/null | awk '/#FFFFFF|white|gray\(255\)/ { n++ } END { print n + 0 }'
}
rows_now() { shoot; ROWS=$(tree_rows); }
rows_more_than() { rows_now; [ "$ROWS" -gt "$1" ]; }

focus_frame
xdotool mousemove $((TX + 90)) $((TY + TH - 30)) click 3
sleep 0.6  # the tree's menu opens under the hand
xdotool key Down Down Return
wait_for 50 "Add library to workspace opened no file dialog" window_named "^Open$"
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "the file dialog stayed" no_window_named "^Open$"
wait_for 50 "the library's row did not come into the tree" rows_more_than 0
# The root opened out: its row selected, then the keypad's "+" of the tree.
xdotool mousemove $((TX + 60)) $((TY + 8)) click 1
sleep 0.3
xdotool key Right
wait_for 50 "the library's items did not show" rows_more_than 0
rows_now
BEFORE=$ROWS
cp "$WORK/shot.png" "$WORK/before.png"
echo "the tree shows $BEFORE rows of text with the library open"

new_item m "Create New Schematic Symbol"
save_item_into "$LIBRARY" BUF "Save Schematic Symbol As"
"$PROJECTGEN" pins "$LIBRARY" BUF >/dev/null || fail "BUF is not in the library"
if poll_for 50 rows_more_than "$BEFORE"; then
  passed "the Workspace tree shows the saved item under its library ($BEFORE rows of text, now $ROWS)"
else
  failed "the Workspace tree still shows $ROWS rows of text after BUF was saved into its library"
fi
finish_checks
