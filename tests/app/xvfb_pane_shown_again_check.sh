#!/bin/sh
# A pane closed and shown again from the "Windows" menu, on a private X
# server. A new board writes its first line in the "Diagram Console"; the
# console is closed by its close button, then the "Find" bar is docked on the
# frame's left edge and the strip's bars-and-panes menu, "Windows", "Diagram
# Console" shows it again, floating 30 pixels in from the frame's corner at a
# size its content fits: its caption is drawn whole (its text ends where it
# ends when the window is made wider), and the board's line ends well inside
# the console.
# Then each other pane of the default arrangement ("Workspace", "Component
# Bin", "Layers", "Grids", "Info") is closed and shown again from the same
# menu: each floats at the same place, larger than 150 x 150, its caption
# whole.
#   usage: xvfb_pane_shown_again_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_pane_shown_again_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_pane_shown_again_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The window of that title that was not there before (a toolbar may share a
# pane's name), into PANE: new_window_named NAME IDS_BEFORE.
new_window_named() {
  PANE=
  for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
    case " $2 " in *" $id "*) ;; *) PANE=$id ;; esac
  done
  [ -n "$PANE" ]
}
pane_window_gone() { ! xdotool getwindowname "$PANE" >/dev/null 2>&1; }
# The last column of the caption's text, from past the window's icon, for
# the window WIDTH wide whose buttons start BUTTONS pixels from its right
# edge, in the last screenshot: caption_text_end WIDTH BUTTONS.
caption_text_end() {
  last_ink_column $((PX + 18)) $((PY + 5)) $(($1 - $2 - 18 - 2)) 14
}
pane_width_is() { [ "$(xdotool getwindowgeometry --shell "$PANE" | sed -n 's/^WIDTH=//p')" = "$1" ]; }
# The pane of that title, shown again by KEYS in the "Windows" submenu,
# floats 30 pixels in from the frame's corner with its caption drawn whole:
# made 120 pixels wider (its buttons then stand well clear of the text, and
# show how far in from the right edge they start), its caption's text ends
# where it did (a cut caption shows more of its text). Sets PANE, and PX PY
# PW PH, its place and size: show_again NAME KEYS...
show_again() {
  name=$1
  shift
  before=$(xdotool search --name "^$name\$" 2>/dev/null | tr '\n' ' ')
  choose_from_pane_menu "$STRIP_X" "$STRIP_Y" "$@" Return
  wait_for 50 "the Windows menu did not show $name again" new_window_named "$name" "$before"
  wait_for 100 "$name shown again is not drawn" pane_drawn
  echo "$name shown again floats ${PW}x$PH at $PX,$PY (the frame at $FX,$FY)"
  [ "$PX" -eq $((FX + 30)) ] && [ "$PY" -eq $((FY + 30)) ] &&
    passed "$name floats 30 pixels in from the frame's top-left corner" ||
    failed "$name floats at $PX,$PY, not 30 pixels in from the frame's corner at $FX,$FY"
  cp "$WORK/shot.png" "$WORK/pane_shown.png"
  xdotool windowsize "$PANE" $((PW + 120)) "$PH"
  wait_for 50 "$name could not be made wider" pane_width_is $((PW + 120))
  wait_for 100 "$name made wider is not drawn with its buttons at its new edge" wider_drawn
  wide_end=$(caption_text_end $((PW + 120)) "$buttons")
  cp "$WORK/pane_shown.png" "$WORK/shot.png"
  shown_end=$(caption_text_end "$PW" "$buttons")
  echo "its caption's text ends ${shown_end:-?} pixels in, ${wide_end:-?} when wider (buttons $buttons from the edge)"
  if [ "${shown_end:-0}" -gt 20 ] && [ "$shown_end" = "$wide_end" ]; then
    passed "the caption of $name is drawn whole (${PW} pixels wide)"
  else
    failed "the caption of $name is cut (${PW} pixels wide: its text ends at ${shown_end:-?}, at ${wide_end:-?} when wider)"
  fi
  xdotool windowsize "$PANE" "$PW" "$PH"
  wait_for 50 "$name could not be given its width back" pane_width_is "$PW"
}
# The pane's place and size (PX PY PW PH), its caption's row drawn (not the
# black of a window not yet painted) and written, the pane standing still.
pane_drawn() {
  eval "$(xdotool getwindowgeometry --shell "$PANE" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/P&/p')"
  PW=${PWIDTH:-0} PH=${PHEIGHT:-0}
  [ "$PW" -gt 40 ] || return 1
  shoot
  [ "$(count_other "$PX" "$PY" "$PW" 20 000000)" -gt $((PW * 10)) ] &&
    [ "$(caption_text_end "$PW" 0)" -gt 20 ] && region_still "$PX" "$PY" "$PW" "$PH"
}
# Made wider, the pane's buttons drawn at its new right edge (the first of
# them within 80 pixels of it: "buttons", how far in they start) and the
# pane standing still.
wider_drawn() {
  shoot
  first_button=$(convert "$WORK/shot.png" -crop "80x14+$((PX + PW + 120 - 80))+$((PY + 5))" +repage \
    -colorspace Gray -threshold 50% -negate -trim -format "%[fx:page.x]" info: 2>/dev/null)
  [ -n "$first_button" ] && [ "$first_button" -gt 0 ] && [ "$first_button" -lt 70 ] || return 1
  buttons=$((80 - first_button))
  region_still "$PX" "$PY" $((PW + 120)) "$PH"
}
# The same choice again closes the pane shown (it stands in front): close_again KEYS...
close_again() {
  choose_from_pane_menu "$STRIP_X" "$STRIP_Y" "$@" Return
  wait_for 50 "the Windows menu did not close the pane shown again" pane_window_gone
}

# A docked pane closed from the menu: the frame changed from before the
# menu, the menu gone (the strip below the right click as it was) and
# everything standing still.
closed_and_drawn() {
  settled_in "$X" "$Y" "$WIDTH" "$HEIGHT" &&
    [ "$(changed_between "$WORK/marked.png" "$WORK/shot.png" "$STRIP_X" "$STRIP_Y" 10 150)" -eq 0 ]
}

start_xvfb
start_program
new_board
FX=$X FY=$Y
shoot
# The board's line in the docked console, below the console's caption.
[ "$(count_other $((X + 202)) $((Y + 432)) 300 16 FFFFFF F0F0F0 E8E8D0)" -gt 30 ] ||
  fail "the Diagram Console shows no line of the new board"

# The console's close button, at the right of its caption.
mark_screen
xdotool mousemove $((X + 497)) $((Y + 419)) click 1
wait_for 100 "the frame did not change after the console's close button" settled_in "$X" "$Y" "$WIDTH" "$HEIGHT"
dock_find_bar_left
# "Diagram Console" is the third pane of the "Windows" submenu.
show_again "Diagram Console" Down Down
# The line's text, below the caption, inside the frame and left of the scroll bar.
line_end=$(last_ink_column $((PX + 4)) $((PY + 26)) $((PW - 8)) 18)
echo "the board's line ends ${line_end:-?} pixels into the console's $((PW - 8))"
if [ "${line_end:-0}" -gt 100 ] && [ "$line_end" -lt $((PW - 8 - 30)) ]; then
  passed "the board's line shows whole in the console shown again"
else
  failed "the board's line is cut in the console shown again (ends at ${line_end:-?} of $((PW - 8)))"
fi
close_again Down Down

# The others by their place in the submenu: closed by a first choice (they
# are docked), shown again by a second, closed by a third.
for entry in "0 Workspace" "3 Component Bin" "4 Layers" "5 Grids" "6 Info"; do
  downs=${entry%% *} name=${entry#* }
  set --
  while [ $# -lt "$downs" ]; do set -- "$@" Down; done
  mark_screen
  choose_from_pane_menu "$STRIP_X" "$STRIP_Y" "$@" Return
  wait_for 100 "the Windows menu did not close $name" closed_and_drawn
  show_again "$name" "$@"
  [ "$PW" -gt 150 ] && [ "$PH" -gt 150 ] && passed "$name shown again is larger than 150 x 150 (${PW}x$PH)" ||
    failed "$name shown again is no larger than 150 x 150 (${PW}x$PH)"
  cp "$WORK/shot.png" "$WORK/last_pane.png"
  close_again "$@"
done
cp "$WORK/last_pane.png" "$WORK/shot.png"
finish_checks
