#!/bin/sh
# "Delete" in the Workspace pane's tree on a library item, on a private X
# server, the library listed by our reader (pl3_projectgen items) before and
# after: a right click in the empty tree and "Add library to workspace..."
# show the library of pl3_projectgen footprint (the pad stack "Round" and
# the footprint "SOIC6"); a right click on SOIC6's row and "Delete" ask in a
# box captioned "Pelmora3" whose text says which item goes and that the
# library stays (a line the box draws below the question, where a bare
# "delete the file?" has none); No keeps the item, Yes deletes it alone: the
# library file and its pad stack stay.
#   usage: xvfb_library_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_library_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_library_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_library_delete_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

footprint_library
grep -q '^item SOIC6 pcbsymbol' "$WORK/before" || fail "the library holds no SOIC6"
ask_delete() {
  xdotool mousemove $((X + 70)) $((Y + 86)) click 1
  sleep 0.3  # the click selects the row
  for try in 1 2; do
    xdotool mousemove $((X + 70)) $((Y + 86)) click 3
    poll_for 50 popup_shown && break
    xdotool key Escape
  done
  xdotool key Down Down Return
  wait_for 50 "no question after Delete" window_named "^Pelmora3$"
  BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
  within 50 answer_painted_box || true
}
# The tree's menu stands over the white tree right of and below the click.
popup_shown() {
  shoot
  [ "$(count_colour $((X + 74)) $((Y + 90)) 140 60 F0F0F0)" -gt 3000 ]
}
answer_painted_box() { box_face_painted "$BOX" 100; }

start_xvfb
start_program
xdotool mousemove $((X + 60)) $((Y + 160)) click 3
sleep 0.7  # the menu opens
xdotool key Down Down Return
wait_for 50 "no open dialog" window_focused "^Open$"
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "the open dialog stayed" no_window_named "^Open$"
wait_for 50 "the tree shows no library with two items" library_rows_shown
passed "Add library to workspace... showed the library, Round and SOIC6"

ask_delete
lines=$(text_lines "$BOX")
cp "$WORK/shot.png" "$OUT/xvfb_library_delete_question.png" 2>/dev/null
if [ "${lines:-0}" -ge 2 ]; then
  passed "Delete asks with a line saying what goes ($lines lines of text)"
else
  failed "Delete asks \"delete the file?\" alone ($lines line of text; xvfb_library_delete_question.png)"
fi
answer_box "$BOX" n
library_items kept
cmp -s "$WORK/before" "$WORK/kept" && passed "No kept the library as it was" || failed "No changed the library"

ask_delete
answer_box "$BOX" y
sleep 0.5  # the store writes the library's directory
library_items after
echo "after:"
sed 's/^/  /' "$WORK/after"
if ! grep -q '^item SOIC6 ' "$WORK/after" && grep -q '^item Round padstack' "$WORK/after"; then
  passed "Yes deleted SOIC6 alone: the library and its pad stack stay"
else
  failed "Yes did not delete SOIC6 alone"
fi
open_file_menu
xdotool key x
wait_for_exit
passed "Exit ended the program with 0"
finish_checks
