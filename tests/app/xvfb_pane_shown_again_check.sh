#!/bin/sh
# Panes closed and shown again from the "Windows" menu, on a private X
# server. A new board writes its first line in the "Diagram Console"; the
# console is closed by its close button, then the "Find" bar is docked on the
# frame's left edge and the strip's bars-and-panes menu, "Windows", "Diagram
# Console" shows it again, floating where it stood docked (the screenshot
# before the close shows the docked pane's caption box there) at a size its
# content fits: its caption is drawn whole (its text ends where it ends when
# the window is made wider), and the board's line ends well inside the
# console.
# Then "Component Bin", "Layers" and "Grids" (the members of one tab group),
# "Info" and "Workspace" are closed from the same menu, one after another,
# and shown again, with "Spice Console", which never stood anywhere: each
# floats where it stood docked, the group's members cascaded 30 pixels down
# and right of one another from the group's place, the "Spice Console" on
# the cascade from 30 pixels in from the frame's corner; no pane has its
# corner within 30 pixels of another's, and every caption shows in the last
# screenshot. Each is larger than 150 x 150, its caption whole.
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
# floats with its caption drawn whole: made 120 pixels wider (its buttons
# then stand well clear of the text, and show how far in from the right edge
# they start), its caption's text ends where it did (a cut caption shows
# more of its text). Sets PANE, and PX PY PW PH, its place and size:
# show_again NAME KEYS...
show_again() {
  name=$1
  shift
  before=$(xdotool search --name "^$name\$" 2>/dev/null | tr '\n' ' ')
  choose_from_pane_menu "$STRIP_X" "$STRIP_Y" "$@" Return
  wait_for 50 "the Windows menu did not show $name again" new_window_named "$name" "$before"
  wait_for 100 "$name shown again is not drawn" pane_drawn
  echo "$name shown again floats ${PW}x$PH at $PX,$PY (the frame at $FX,$FY)"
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
# A docked pane's caption box had its corner 2 pixels in from the pane's
# corner at X Y in the screenshot SHOT: the box's grey outline starts there,
# running right and down, with the pane's face above and left of it:
# docked_caption_at SHOT X Y.
docked_caption_at() {
  convert "$1" -crop "16x16+$2+$3" +repage -depth 8 txt:- 2>/dev/null | awk -F'[ ,:]+' '
    /#/ { c[$1 "," $2] = substr($0, index($0, "#") + 1, 6) }
    END {
      pen = c["2,2"]
      ok = pen != "" && pen != c["2,1"] && pen != c["1,2"] && pen == c["12,2"] && pen == c["2,12"] && pen == c["8,2"]
      exit ok ? 0 : 1
    }'
}
# The pane PX PY stands where a docked pane's caption box was in SHOT, moved
# on by STEP cascade steps: stood_docked NAME SHOT STEP.
stood_docked() {
  at_x=$((PX - 30 * $3)) at_y=$((PY - 30 * $3))
  if docked_caption_at "$2" "$at_x" "$at_y"; then
    passed "$1 floats where it stood docked$([ "$3" -gt 0 ] && echo ", $3 cascade steps on") ($PX,$PY)"
  else
    failed "$1 floats at $PX,$PY: no docked pane stood at $at_x,$at_y before it was closed"
  fi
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
cp "$WORK/shot.png" "$WORK/docked.png"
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
stood_docked "Diagram Console" "$WORK/docked.png" 0
# The line's text, below the caption, inside the frame and left of the scroll bar.
line_end=$(last_ink_column $((PX + 4)) $((PY + 26)) $((PW - 8)) 18)
echo "the board's line ends ${line_end:-?} pixels into the console's $((PW - 8))"
if [ "${line_end:-0}" -gt 100 ] && [ "$line_end" -lt $((PW - 8 - 30)) ]; then
  passed "the board's line shows whole in the console shown again"
else
  failed "the board's line is cut in the console shown again (ends at ${line_end:-?} of $((PW - 8)))"
fi
close_again Down Down

# Three members of one tab group, then "Info" above them and "Workspace",
# closed one after another (they are docked), as the screenshot before shows
# them; then shown again, with "Spice Console", which never stood anywhere.
shoot
cp "$WORK/shot.png" "$WORK/docked.png"
downs_of() {
  n=$1
  set --
  while [ $# -lt "$n" ]; do set -- "$@" Down; done
  echo "$@"
}
for entry in "3 Component Bin" "4 Layers" "5 Grids" "6 Info" "0 Workspace"; do
  name=${entry#* }
  mark_screen
  # shellcheck disable=SC2046
  choose_from_pane_menu "$STRIP_X" "$STRIP_Y" $(downs_of "${entry%% *}") Return
  wait_for 100 "the Windows menu did not close $name" closed_and_drawn
done
SHOWN=
for entry in "0 Workspace 0" "6 Info 0" "3 Component Bin 0" "4 Layers 1" "5 Grids 2" "7 Spice Console -"; do
  downs=${entry%% *} rest=${entry#* }
  name=${rest% *} steps=${rest##* }
  # shellcheck disable=SC2046
  show_again "$name" $(downs_of "$downs")
  if [ "$steps" = - ]; then
    step=$(((PX - FX - 30) / 30))
    if [ "$step" -ge 0 ] && [ "$step" -le 3 ] && [ "$PX" -eq $((FX + 30 + 30 * step)) ] &&
      [ "$PY" -eq $((FY + 30 + 30 * step)) ]; then
      passed "$name, which never stood anywhere, floats $step cascade steps on from 30 pixels in from the frame's corner"
    else
      failed "$name floats at $PX,$PY, not on the cascade from 30 pixels in from the frame's corner at $FX,$FY"
    fi
  else
    stood_docked "$name" "$WORK/docked.png" "$steps"
    [ "$PW" -gt 150 ] && [ "$PH" -gt 150 ] && passed "$name shown again is larger than 150 x 150 (${PW}x$PH)" ||
      failed "$name shown again is no larger than 150 x 150 (${PW}x$PH)"
  fi
  SHOWN="$SHOWN$name:$PX:$PY:$PW:$shown_end
"
done
# None stands over another's corner, and every caption shows: its text
# ends where it ended as the pane was shown (a caption under another pane
# shows that pane instead).
shoot
cp "$WORK/shot.png" "$WORK/last_pane.png"
echo "$SHOWN" | while IFS=: read -r name x y w was; do
  [ -n "$name" ] || continue
  echo "$SHOWN" | while IFS=: read -r other ox oy ow oe; do
    [ -n "$other" ] && [ "$other" != "$name" ] || continue
    dx=$((ox - x)) dy=$((oy - y))
    if [ "${dx#-}" -lt 30 ] && [ "${dy#-}" -lt 30 ]; then
      failed "$other floats at $ox,$oy, over the corner of $name at $x,$y"
      echo x >>"$WORK/over"
    fi
  done
  PX=$x PY=$y
  end=$(caption_text_end "$w" "$buttons")
  if [ "${end:-0}" -gt 20 ] && [ "$end" = "$was" ]; then
    passed "the caption of $name shows in the last screenshot (its text ends $end pixels in)"
  else
    failed "the caption of $name does not show in the last screenshot (its text ends at ${end:-?}, not $was)"
    echo x >>"$WORK/over"
  fi
done
[ -s "$WORK/over" ] && FAILURES=$((FAILURES + 1))
finish_checks
