#!/bin/sh
# Placing schematic symbols as a designer does, checked on a private X server
# by the pixels of screenshots. pl3_projectgen writes a library holding one
# checked schematic symbol "AMP" (a square body with one pin). In a new
# schematic:
#   - "Insert", "Symbol..." with no symbol in the schematic yet opens the
#     open dialog and the explorer; the library's symbol chosen there follows
#     the mouse, and a click puts it down: its body is drawn on the page;
#   - "Insert", "Symbol..." again shows the "Component Bin" dialog, which
#     lists it; its OK and a click elsewhere put a second one down;
#   - the "Component Bin" pane lists the loaded symbol; its row chosen, the
#     preview under the list shows the symbol's body; dragged from there
#     onto the page it follows the mouse, and a click puts a third one down.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_symbol_check.png in OUTPUT_DIR.
#   usage: xvfb_schematic_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_schematic_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_symbol_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" schsymbol "$LIBRARY" AMP || fail "the test library could not be written"

# The pixels drawn on the page: the view's commonest colour other than its
# background, with the mouse (and its cross hairs) out of the view.
drawn_on_page() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.5
  shoot
  set -- $(view_colour) 0
  echo "${2:-0}"
}

# Moves the held symbol to a point of the view and clicks it down.
put_down() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove $(($1 + 2)) $(($2 + 2))
  sleep 0.3
  xdotool click 1
  sleep 0.5
}

start_xvfb
start_program
new_schematic
empty=$(drawn_on_page)
[ "$empty" -lt 50 ] || fail "the new page is not empty ($empty pixels)"

# Insert (the sixth item of a maximised schematic's bar), Symbol...: no symbol
# yet, so the library's item chooser.
choose_from_menu 212 Insert s
if within 50 window_focused "^Open$"; then
  xdotool type --delay 10 "$LIBRARY"
  xdotool key Return
  if within 50 window_named "^Exploring "; then
    sleep 0.5
    xdotool key Down
    sleep 0.3
    xdotool key Return
    within 50 explorer_gone || failed "the explorer stayed"
    passed "Symbol... on an empty schematic opened the library's item chooser"
  else
    failed "no explorer after the open dialog"
  fi
else
  failed "Symbol... on an empty schematic opened no open dialog"
fi
# No window manager hands the frame the keyboard back when the explorer goes.
focus_frame
put_down $((VX + VW / 3)) $((VY + VH / 2))
first=$(drawn_on_page)
cp "$WORK/shot.png" "$WORK/first.png"
if [ "$first" -gt 100 ]; then
  passed "the chosen symbol was put down where clicked ($first pixels)"
else
  failed "no symbol drawn after the click ($first pixels)"
fi

# Symbol... again: the Component Bin dialog lists the loaded symbol, the first
# entry selected; Enter is its OK.
choose_from_menu 212 Insert s
if within 50 window_named "^Component Bin$"; then
  passed "Symbol... showed the Component Bin dialog"
  xdotool key Return
  within 50 window_gone "^Component Bin$" || failed "the Component Bin dialog stayed"
  focus_frame
  put_down $((VX + 2 * VW / 3)) $((VY + VH / 2))
  second=$(drawn_on_page)
  # The two overlap at the new schematic's zoom: the second adds a part of
  # its own outline, a quarter of the first's pixels at least.
  if [ "$second" -gt $((first + first / 4)) ]; then
    passed "a second symbol was put down from the Component Bin ($first then $second pixels)"
  else
    failed "no second symbol drawn ($first then $second pixels)"
  fi
else
  failed "Symbol... with a symbol in the schematic showed no Component Bin dialog"
fi

# The "Component Bin" tab (right column, under Info), then its first row, the
# loaded symbol, dragged onto the page and clicked down there.
before=$(drawn_on_page)
xdotool mousemove $((X + 556)) $((Y + 542)) click 1
sleep 0.7
shoot
row=$(convert "$WORK/shot.png" -crop "120x14+$((X + 512))+$((Y + 264))" +repage -colorspace Gray -threshold 50% -negate \
  -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
if [ "${row:-0}" -gt 20 ]; then
  passed "the Component Bin pane lists the loaded symbol ($row dark pixels)"
else
  failed "no row in the Component Bin pane ($row dark pixels)"
fi
# The preview under the list: black while no row is chosen; a click on the
# row shows the symbol's square body drawn into it.
preview_drawn() { count_other $((X + 520)) $((Y + 336)) 240 188 000000; }
blank=$(preview_drawn)
xdotool mousemove $((X + 530)) $((Y + 271)) click 1
sleep 0.7
shoot
drawn=$(preview_drawn)
if [ "${blank:-1}" -eq 0 ] && [ "${drawn:-0}" -gt 1000 ]; then
  passed "the chosen row's symbol is drawn in the preview ($blank then $drawn pixels)"
else
  failed "no symbol in the preview under the Component Bin's list ($blank then $drawn pixels)"
fi
xdotool mousemove $((X + 530)) $((Y + 271)) mousedown 1
sleep 0.3
for step in 1 2 3 4; do
  xdotool mousemove $((X + 530 - step * (X + 530 - VX - VW / 2) / 4)) $((Y + 271 + step * (VY + 3 * VH / 4 - Y - 271) / 4))
  sleep 0.2
done
xdotool mouseup 1
sleep 0.5
put_down $((VX + VW / 2)) $((VY + 3 * VH / 4))
third=$(drawn_on_page)
if [ "$third" -gt $((before + 2000)) ]; then
  passed "the symbol dragged from the Component Bin was put down on the page ($before then $third pixels)"
else
  failed "no third symbol drawn after the drag from the Component Bin ($before then $third pixels)"
fi
finish_checks
