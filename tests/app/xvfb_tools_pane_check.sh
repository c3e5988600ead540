#!/bin/sh
# The "Tools" pane as a user first floats it and finds it again, on a private
# X server with a fresh configuration. The "Find" bar is docked on the
# frame's left edge (its strip's right click opens the bars-and-panes menu
# while documents fill the documents' area); a board made by pl3_projectgen
# is opened and Tools, "Generate CNC Isolation" makes its contour view. The
# menu's "Windows", "Tools" then floats the pane for the first time, at a size
# its settings fit: every row drawn, the last (the isolation bit) with room
# for a ninth below it, and the widest value, the bit's description, ending
# before the pane's right edge. Moved over the documents, the pane is sent
# behind the frame by a new schematic (its caption no longer drawn); one
# choice of "Tools" from the same menu brings it forward where it stood.
#   usage: xvfb_tools_pane_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_tools_pane_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_tools_pane_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_tools_pane_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The pane's window and its place and size: PANE, PX, PY, PW, PH.
pane_place() {
  PANE=$(xdotool search --name "^Tools$" 2>/dev/null | head -n 1)
  [ -n "$PANE" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$PANE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/P&/p')"
  PW=$PWIDTH PH=$PHEIGHT
}
# The caption colour's pixels in a band across the middle of the pane's
# caption (its icon and buttons left out), in a new screenshot.
caption_pixels() {
  shoot
  count_colour $((PX + 30)) $((PY + 5)) $((PW - 90)) 12 99B4D1
}
caption_drawn() { [ "$(caption_pixels)" -gt $(((PW - 90) * 12 * 6 / 10)) ]; }
caption_hidden() { [ "$(caption_pixels)" -lt $(((PW - 90) * 12 / 10)) ]; }

# The pane's client area below its 22-pixel caption, inside its 4-pixel
# frame, and the grid inside the pane's own 1-pixel line: GX GY GW GH.
grid_area() { GX=$((PX + 5)) GY=$((PY + 23)) GW=$((PW - 10)) GH=$((PH - 30)); }
# The rows of text of the grid in the last screenshot (pixels darker than
# mid-grey), one line each: "top bottom right", from the grid's top-left.
text_rows() {
  convert "$WORK/shot.png" -crop "${GW}x${GH}+${GX}+${GY}" +repage -colorspace Gray -threshold 50% -negate \
    -scale "1x${GH}!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 { ink = ($0 !~ /gray\(0\)|#000000/); y = $2
                   if (ink && top == "") top = y
                   if (!ink && top != "") { print top, y - 1; top = "" } }
                 END { if (top != "") print top, "cut" }' |
    while read -r top bottom; do
      if [ "$bottom" = cut ]; then echo "$top cut cut"; continue; fi
      right=$(convert "$WORK/shot.png" -crop "${GW}x$((bottom - top + 1))+${GX}+$((GY + top))" +repage \
        -colorspace Gray -threshold 50% -negate -trim -format "%[fx:page.x + w]" info: 2>/dev/null)
      echo "$top $bottom $right"
    done
}
# The pane drawn with its grid filled: its caption and at least six rows.
pane_filled() {
  pane_place && caption_drawn || return 1
  grid_area
  [ "$(text_rows | wc -l)" -ge 6 ]
}

PROJECT="$WORK/Board.p3p"
"$PROJECTGEN" drc "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
start_xvfb
start_program
window_named "^Tools$" && fail "the Tools pane floats at a first start"
dock_find_bar_left

# ---- A contour view, and the pane's first float -------------------------------------------------
open_through_explorer "$PROJECT"
# Tools, "Generate CNC Isolation": the 22nd item, which has no key letter.
open_tools_menu
xdotool key --repeat 22 --delay 30 Down
xdotool key Return
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
contour_shown() { shoot; [ "$(count_colour "$VX" "$VY" "$VW" "$VH" FF00FF)" -gt $((VW * VH / 3)) ]; }
wait_for 100 "no contour view over the board" contour_shown

# "Tools" is the last pane of the submenu: Up from the first.
choose_from_pane_menu "$STRIP_X" "$STRIP_Y" Up Return
wait_for 50 "the menu's Tools did not float the pane" window_named "^Tools$"
wait_for 100 "the Tools pane's grid was not drawn" pane_filled
echo "the Tools pane first floats ${PW}x${PH} at $PX,$PY"
cp "$WORK/shot.png" "$WORK/first.png"
text_rows >"$WORK/rows"
cat "$WORK/rows"
set -- $(head -n 1 "$WORK/rows")
first_top=${1:-0}
set -- $(tail -n 1 "$WORK/rows")
last_top=${1:-0} last_bottom=${2:-cut} last_right=${3:-cut}
rows=$(wc -l <"$WORK/rows")
pitch=$(((last_top - first_top) / (rows > 1 ? rows - 1 : 1)))
widest=$(awk '$3 != "cut" && $3 > w { w = $3 } END { print w + 0 }' "$WORK/rows")
echo "$rows rows $pitch pixels apart in a grid ${GW}x$GH; the last ends at $last_bottom, reaches $last_right; the widest reaches $widest"
if [ "$PW" -gt 150 ] && [ "$PH" -gt 150 ] && [ "$pitch" -ge 12 ] && [ "$GH" -ge $((9 * pitch)) ]; then
  passed "the Tools pane first floats at a size of its own (${PW}x$PH), nine rows high at least"
else
  failed "the Tools pane first floats at ${PW}x$PH, a grid $GH high for rows $pitch apart"
fi
if [ "$last_bottom" != cut ] && [ "$last_top" -ge $((first_top + 6 * pitch)) ] && [ $((GH - last_bottom)) -ge "$pitch" ]; then
  passed "its last row, the isolation bit, is drawn whole with room for a ninth below it"
else
  failed "its last row is cut or missing (the last text from $last_top to $last_bottom of $GH)"
fi
if [ "$last_right" != cut ] && [ "$last_right" -eq "$widest" ] && [ "$widest" -gt $((GW / 2)) ] &&
  [ "$widest" -le $((GW - 6)) ]; then
  passed "the widest value, the bit's description, ends $((GW - widest)) pixels before the pane's edge"
else
  failed "the widest value is cut (the last row reaches $last_right, the widest $widest, of $GW)"
fi

# ---- Sent behind by a new document, brought forward by the menu ---------------------------------
# Over the documents' area, whatever its first size: a new document sends
# back the floating panes that stand over it.
xdotool windowmove "$PANE" $((VX + 20)) $((VY + 20))
moved_over_documents() { pane_place && [ "$PX $PY" = "$((VX + 20)) $((VY + 20))" ] && caption_drawn; }
wait_for 50 "the Tools pane did not move over the documents" moved_over_documents
open_file_menu document
xdotool key n
sleep 0.3  # a person's pace: the submenu opens, then its key
xdotool key s
if within 100 caption_hidden; then
  passed "a new schematic sends the floating Tools pane behind the frame"
else
  failed "the Tools pane stayed in front of the new schematic ($(caption_pixels) caption pixels)"
fi
was="$PX $PY $PW $PH"
choose_from_pane_menu "$STRIP_X" "$STRIP_Y" Up Return
if within 100 caption_drawn && pane_place && [ "$PX $PY $PW $PH" = "$was" ]; then
  passed "one choice of Tools from the Windows menu brings the pane forward where it stood"
else
  failed "the Tools pane did not come forward ($(caption_pixels) caption pixels; at $PX $PY $PW $PH, was $was)"
fi
exit_without_saving
finish_checks
