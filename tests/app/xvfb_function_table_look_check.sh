#!/bin/sh
# A schematic symbol only looked at after its save asks nothing when it
# closes, on a private X server, the library read by our reader
# (pl3_projectgen pins) and compared byte for byte:
#   - a new symbol with an arc, "Save As" into a new library, "File",
#     "Close": no question;
#   - opened again from the recently-used list, "Symbol", "Edit Function
#     Table..." (its table made empty at opening) and Escape, then "File",
#     "Close": no question, and the library is as it was saved;
#   - opened again, the Function Table Editor given the function IN by
#     "New...", then "File", "Close": "Save changes" is asked; No keeps
#     the library as it was.
#   usage: xvfb_function_table_look_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_function_table_look_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_function_table_look_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_function_table_look_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Look.p3l"
TABLE_CAPTION="^Function Table Editor$"
# "File", "Close" of the symbol in front: 0 when "Save changes" is asked
# (answered No), 1 when the window closes without a question.
asked_on_close() {
  open_file_menu document
  xdotool key c
  if poll_for 20 window_named "^Pelmora3$"; then
    answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" n || fail "the question stayed after No"
    return 0
  fi
  return 1
}
# "Symbol", "Edit Function Table..." of the symbol in front, its dialog waited for.
open_function_table() {
  alt_menu s f
  wait_for 50 "no Function Table Editor" window_named "$TABLE_CAPTION"
  TABLE_ID=$(xdotool search --name "$TABLE_CAPTION" | head -n 1)
  within 50 box_face_painted "$TABLE_ID" 100 || echo "note: the Function Table Editor was not seen painted"
}

start_xvfb
start_program
new_item m "Create New Schematic Symbol"
draw_arc_east_south_west 90
save_item_into "$LIBRARY" BODY "Save Schematic Symbol As"
poll_for 30 window_named "^DRC Results$" && press_enter_in "^DRC Results$"
read_back_within 50 "the saved symbol could not be read" "$WORK/saved" "$PROJECTGEN" pins "$LIBRARY" BODY
cp "$LIBRARY" "$WORK/saved.p3l"
if asked_on_close; then failed "a symbol just saved asks to be saved at Close"; else passed "a symbol just saved closes without a question"; fi

open_last_recent
open_function_table
answer_box "$TABLE_ID" Escape || fail "the Function Table Editor stayed after Escape"
if asked_on_close; then
  failed "a symbol whose function table was only looked at asks to be saved at Close"
else
  passed "a symbol whose function table was only looked at closes without a question"
fi
cmp -s "$LIBRARY" "$WORK/saved.p3l" && passed "the library is as it was saved" || failed "the library changed"

open_last_recent
alt_menu s f
add_functions_in_table IN
if asked_on_close; then
  passed "a function added asks to be saved at Close"
else
  failed "a symbol given a function closes without a question"
fi
cmp -s "$LIBRARY" "$WORK/saved.p3l" && passed "No kept the library as it was saved" || failed "No changed the library"
"$PROJECTGEN" pins "$LIBRARY" BODY >"$WORK/after" || fail "the library could not be read after"
cmp -s "$WORK/saved" "$WORK/after" && passed "the symbol lists as it was saved" || failed "the symbol lists otherwise"
finish_checks
