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

LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >/dev/null || fail "no footprint library written"
listed() { "$PROJECTGEN" items "$LIBRARY" >"$WORK/$1" || fail "the library could not be read"; }
listed before
echo "before:"
sed 's/^/  /' "$WORK/before"
grep -q '^item SOIC6 pcbsymbol' "$WORK/before" || fail "the library holds no SOIC6"

# Dark pixels (text and icons) in a part of the frame: x y w h.
row_ink() {
  convert "$WORK/shot.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace Gray -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
# The library's row and its two items' rows below it.
rows_shown() {
  shoot
  [ "$(row_ink 4 44 180 16)" -gt 30 ] && [ "$(row_ink 20 61 160 16)" -gt 20 ] && [ "$(row_ink 20 78 160 16)" -gt 20 ]
}
# Lines of dark text in the box BOX: rows of its face holding ink, counted
# from the top down to its buttons.
text_lines() {
  eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/B_/')"
  shoot
  convert "$WORK/shot.png" -crop "$((B_WIDTH - 20))x$((B_HEIGHT - 44))+$((B_X + 10))+$((B_Y + 4))" +repage \
    -colorspace Gray -threshold 50% -negate -scale "1x$((B_HEIGHT - 44))!" -threshold 1% txt:- 2>/dev/null |
    awk -F'[ ,:]+' 'NR > 1 { ink = ($0 ~ /#FFFFFF|gray\(255\)|white/); if (ink && !last) n++; last = ink } END { print n + 0 }'
}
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
wait_for 50 "the tree shows no library with two items" rows_shown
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
listed kept
cmp -s "$WORK/before" "$WORK/kept" && passed "No kept the library as it was" || failed "No changed the library"

ask_delete
answer_box "$BOX" y
sleep 0.5  # the store writes the library's directory
listed after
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
