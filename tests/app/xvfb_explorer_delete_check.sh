#!/bin/sh
# The Delete key in the file explorer on a private X server, the library
# listed by our reader (pl3_projectgen items) before and after: "File",
# "Open General..." with the library of pl3_projectgen footprint shows its
# two items (the pad stack "Round" first, the footprint "SOIC6"); Down
# selects Round and Delete asks in a box captioned "Pelmora3" whose text
# names the item and says the library stays (a line the box draws below the
# question, where a bare "delete this file?" has none); No keeps the
# library as it was, Yes deletes Round alone.
#   usage: xvfb_explorer_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_explorer_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_explorer_delete_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_explorer_delete_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

footprint_library
grep -q '^item Round padstack' "$WORK/before" || fail "the library holds no pad stack Round"

# Delete on the explorer's first row: the question's box in BOX.
ask_delete() {
  xdotool key Delete
  wait_for 50 "no question after Delete" window_named "^Pelmora3$"
  BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
  within 50 box_face_painted "$BOX" 100 || echo "note: the question was not seen painted"
}

start_xvfb
start_program
open_explorer "$LIBRARY"
EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
focus_window "$EXPLORER"
wait_for 100 "the explorer's list is not drawn ready for keys" explorer_ready
xdotool key Down
wait_for 50 "Down selected no row of the explorer" explorer_row_selected

ask_delete
lines=$(text_lines "$BOX")
cp "$WORK/shot.png" "$OUT/xvfb_explorer_delete_question.png" 2>/dev/null
if [ "${lines:-0}" -ge 2 ]; then
  passed "Delete asks with a line naming what goes ($lines lines of text)"
else
  failed "Delete asks \"delete this file?\" alone ($lines line of text; xvfb_explorer_delete_question.png)"
fi
answer_box "$BOX" n
library_items kept
cmp -s "$WORK/before" "$WORK/kept" && passed "No kept the library as it was" || failed "No changed the library"

focus_window "$EXPLORER"
ask_delete
answer_box "$BOX" y
deleted() {
  library_items after
  ! grep -q '^item Round ' "$WORK/after" && grep -q '^item SOIC6 pcbsymbol' "$WORK/after"
}
if poll_for 50 deleted; then
  passed "Yes deleted Round alone: the library and its footprint stay"
else
  failed "Yes did not delete Round alone"
fi
echo "after:"
sed 's/^/  /' "$WORK/after"
finish_checks
