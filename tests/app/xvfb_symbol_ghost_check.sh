#!/bin/sh
# The ghost of a schematic symbol being inserted, on a private X server, as
# the README's "First design" places its resistors: a new schematic on the
# grid of 1/20 inch ("Grids" pane), three steps out ("u"), "Insert",
# "Symbol..." and the parts library's "RES" (the library pl3_projectgen's
# "parts" writes for the install folder). With the resistor on the mouse the
# screen is shot; a click puts it down, the mouse leaves the view, and the
# screen is shot again. Around the mouse every pixel that the placed
# resistor's pins and body draw is drawn by the ghost too, the left pin (the
# one at the symbol's origin) among them, and away from the cross-hair and
# the block-origin marker the ghost's lines lie exactly where the placed
# lines do. The first ghost shows at the view's middle, where the mouse stood
# for the zooms, over the coordinate origin's marker; once the mouse has
# taken the symbol elsewhere that place shows the page exactly as before
# "Symbol...". The second resistor, taken from the "Component Bin" dialog, is
# checked the same way elsewhere on the page. A wedge of slanted lines drawn
# in a new schematic symbol and inserted on a new schematic keeps its slant
# in its ghost: the ghost spans the rows the placed wedge does, not a box of
# half its height. Every check runs and reports;
# the test fails when any failed. The last screenshot is kept as
# xvfb_symbol_ghost_check.png in OUTPUT_DIR; XVFB_SHOTS names a folder that
# also keeps the compared regions (ghostN.png, placedN.png).
#   usage: xvfb_symbol_ghost_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_ghost_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_ghost_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Parts.p3l"
"$PROJECTGEN" parts "$LIBRARY" >/dev/null || fail "the parts library could not be written"

# The area around the mouse point (PX, PY) that holds the whole resistor
# (six grid steps of some 14 pixels), as a geometry.
region() { echo "170x64+$((PX - 30))+$((PY - 32))"; }
# The region of the last screenshot, kept in a file: keep_region NAME.
keep_region() { convert "$WORK/shot.png" -crop "$(region)" +repage "$WORK/$1.png" 2>/dev/null; }
# The symbol's lines in the region of the last screenshot: green, or magenta
# where the white cross-hair or marker crosses them.
green_in_region() {
  echo $(($(count_colour $((PX - 30)) $((PY - 32)) 170 64 00FF00) + $(count_colour $((PX - 30)) $((PY - 32)) 170 64 FF00FF)))
}

# Moves the mouse onto the point and waits until the ghost is drawn there and
# two screenshots in a row show the same region (the last move drawn).
ghost_at_mouse() {
  xdotool mousemove $((PX + 6)) $((PY + 4))
  sleep 0.2
  xdotool mousemove "$PX" "$PY"
  settled() {
    shoot
    keep_region now
    [ "$(green_in_region)" -gt 100 ] && [ -s "$WORK/before.png" ] &&
      [ "$(compare -metric AE "$WORK/before.png" "$WORK/now.png" null: 2>&1)" = 0 ] && return 0
    cp "$WORK/now.png" "$WORK/before.png"
    return 1
  }
  rm -f "$WORK/before.png"
  within 150 settled
}

# A click puts the symbol down; the mouse leaves the view (the cross-hair
# goes) and the placed symbol is waited for: its loose pin ends' red squares.
put_down_and_leave() {
  xdotool click 1
  sleep 0.3
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  placed() {
    shoot
    [ "$(count_colour $((PX - 30)) $((PY - 32)) 170 64 FF0000)" -gt 20 ] &&
      [ "$(count_colour $((PX - 30)) $((PY - 32)) 170 64 FFFFFF)" -eq 0 ]
  }
  within 150 placed
}

# Compares ghost.png with placed.png (the region with the mouse at (30, 32)
# in it): prints "lines missing shifted lead lead_missing", where lines counts
# the placed pins' and body's green pixels, missing those the ghost leaves
# black, shifted the pixels away from the cross-hair's row and column and
# from the block-origin marker (at the left pin's end, in the red square)
# where one draws a line and the other none (a line over a grid dot
# is red in the ghost), lead the left pin's pixels and lead_missing those of
# them the ghost leaves black. Where two of the symbol's lines meet (a
# corner, a pin joining the body) both draw the joint, and an XOR ghost
# drawn twice there shows it black: joints (line pixels with line
# neighbours across and along) are left out of missing and shifted.
compare_ghost() {
  for f in ghost placed; do convert "$WORK/$f.png" txt:- >"$WORK/$f.txt" 2>/dev/null; done
  awk '
    FNR == 1 { file++; next }
    { split($1, p, /[,:]/); x = p[1] + 0; y = p[2] + 0; c = $3 }
    file == 1 { placed[x, y] = c; if (c == "#FF0000" && (minRed == "" || x < minRed)) minRed = x; next }
    { ghost[x, y] = c; if (x > w) w = x; if (y > h) h = y }
    END {
      # The left red square: its middle is the symbol origin.
      for (y = 0; y <= h; y++) for (x = minRed; x <= minRed + 12 && x <= w; x++)
        if (placed[x, y] == "#FF0000") {
          if (l == "" || x < l) l = x; if (r == "" || x > r) r = x
          if (t == "" || y < t) t = y; if (b == "" || y > b) b = y
        }
      # The pin leaves the square on its row.
      ox = int((l + r) / 2); oy = int((t + b + 1) / 2)
      for (y = t; y <= b; y++) if (placed[r + 1, y] == "#00FF00") oy = y
      for (y = 0; y <= h; y++) for (x = 0; x <= w; x++) {
        pc = placed[x, y]; gc = ghost[x, y]
        pl = pc == "#00FF00"; gl = gc == "#00FF00" || gc == "#FF0000"
        joint = pl && (placed[x - 1, y] == "#00FF00" || placed[x + 1, y] == "#00FF00") &&
                (placed[x, y - 1] == "#00FF00" || placed[x, y + 1] == "#00FF00")
        if (pl) {
          lines++
          if (gc == "#000000" && !joint) missing++
          if (y == oy && x > ox && x < ox + 20) { lead++; if (gc == "#000000") leadMissing++ }
        }
        marker = x >= ox - 6 && x <= ox + 21 && y >= oy - 21 && y <= oy + 6
        if (x == 30 || y == 32 || marker || joint || pc == "#FF0000" || pc == "#808000") continue
        if (pl != gl) shifted++
      }
      printf "%d %d %d %d %d\n", lines, missing, shifted, lead, leadMissing
    }' "$WORK/placed.txt" "$WORK/ghost.txt"
}

# The region about the view's middle, where the mouse stood for the zooms:
# the first ghost shows there (over the coordinate origin's marker) before
# the mouse moves the symbol on. As a geometry.
first_region() { echo "170x64+$((VX + VW / 2 - 30))+$((VY + VH / 2 - 32))"; }
# Once the ghost follows the mouse elsewhere, the first ghost's place shows
# what it showed before "Symbol..." (the page's grid and the origin's
# marker), nothing of the symbol left behind: check_first_ghost_gone.
check_first_ghost_gone() {
  convert "$WORK/shot.png" -crop "$(first_region)" +repage "$WORK/first_after.png" 2>/dev/null
  [ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/first_before.png" "$WORK/first_after.png" "$XVFB_SHOTS/"
  left=$(compare -metric AE "$WORK/first_before.png" "$WORK/first_after.png" null: 2>&1)
  if [ "$left" = 0 ]; then
    passed "the first ghost's place shows the page as before, nothing of the symbol left"
  else
    failed "the first ghost left $left pixels on the page where it was drawn ($(count_colour $((VX + VW / 2 - 30)) $((VY + VH / 2 - 32)) 170 64 00FF00) green)"
  fi
}

# The ghost at the mouse point against the symbol the click put there:
# check_ghost_matches HOW
check_ghost_matches() {
  if ghost_at_mouse; then
    keep_region ghost
  else
    failed "no settled ghost at the mouse ($1; $(green_in_region) green pixels)"
    return
  fi
  if [ -s "$WORK/first_before.png" ]; then
    check_first_ghost_gone
    rm -f "$WORK/first_before.png"
  fi
  if put_down_and_leave; then
    keep_region placed
  else
    failed "no symbol put down at the click ($1)"
    return
  fi
  if [ -n "${XVFB_SHOTS:-}" ]; then
    COMPARED=$((COMPARED + 1))
    for f in ghost placed; do cp "$WORK/$f.png" "$XVFB_SHOTS/$f$COMPARED.png"; done
  fi
  set -- "$1" $(compare_ghost)
  echo "$1: the placed symbol draws $2 line pixels, $5 of its left pin; the ghost left $3 of them (and $6 of the pin's)" \
    "black, and $4 pixels away from the cross-hair and the marker differ"
  [ "${2:-0}" -gt 150 ] && [ "${5:-0}" -gt 5 ] || { failed "the placed symbol was not found ($1)"; return; }
  [ "${3:-1}" -eq 0 ] && passed "the ghost draws every pixel of the placed pins and body ($1)" ||
    failed "the ghost leaves $3 pixels of the placed pins and body undrawn, $6 of them of the left pin ($1)"
  [ "${4:-1}" -eq 0 ] && passed "the ghost's lines lie where the placed symbol's do ($1)" ||
    failed "$4 pixels of the ghost's lines differ from the placed symbol's ($1)"
}

COMPARED=0
start_xvfb
start_program
new_schematic
focus_frame
# The README's first step: the "1/20" row of the Grids pane, three steps out.
xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
sleep 0.5
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3
for step in 1 2 3; do
  xdotool key u
  sleep 0.3
done

# The page about the view's middle, the cross-hair's lines at the view's
# corner, once two shots agree; then the mouse goes back to the middle,
# where the view's cursor (and so the first ghost) stays when it leaves for
# the menu.
xdotool mousemove $((VX + VW - 6)) $((VY + VH - 6))
page_still() {
  shoot
  convert "$WORK/shot.png" -crop "$(first_region)" +repage "$WORK/first_now.png" 2>/dev/null
  [ -s "$WORK/first_before.png" ] &&
    [ "$(compare -metric AE "$WORK/first_before.png" "$WORK/first_now.png" null: 2>&1)" = 0 ] && return 0
  cp "$WORK/first_now.png" "$WORK/first_before.png"
  return 1
}
within 50 page_still || fail "the page about the view's middle did not settle"
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # a hand's pace: the mouse comes to rest over the view before the menu
# "Insert" (the sixth item of a maximised schematic's bar), "Symbol...": the
# open dialog, the library, and the explorer's fourth row ("RES", its
# schematic symbol).
choose_from_menu 212 Insert s
wait_for 50 "\"Symbol...\" opened no open dialog" window_focused "^Open$"
xdotool type --delay 10 "$LIBRARY"
xdotool key Return
wait_for 50 "no explorer for the library" window_named "^Exploring "
sleep 0.6
EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$EXPLORER" | sed 's/^/E_/')"
xdotool mousemove $((E_X + 233)) $((E_Y + 57 + 16 * 3)) click 1
sleep 0.3
xdotool key Return
wait_for 50 "the explorer stayed" explorer_gone
focus_frame
# Left of and above the view's middle, clear of the coordinate origin's marker.
PX=$((VX + VW / 4)) PY=$((VY + VH / 4))
check_ghost_matches "from the library"

# "Symbol..." again: the Component Bin dialog, whose OK (Enter) takes the
# resistor; it goes down below the first.
choose_from_menu 212 Insert s
wait_for 50 "no Component Bin dialog" window_named "^Component Bin$"
xdotool key Return
wait_for 50 "the Component Bin dialog stayed" window_gone "^Component Bin$"
focus_frame
PX=$((VX + VW / 4)) PY=$((VY + 3 * VH / 4))
check_ghost_matches "from the Component Bin"
# ---- A symbol of slanted lines ----------------------------------------------------------------
# A wedge drawn in a new schematic symbol with the line tool at any angle
# ("a" twice turns the 90 degrees through 45 to none): down and right, down
# and left, and up to its start. Saved into a library of its own and taken
# by "Insert", "Symbol..." on a new schematic, its ghost keeps the slanted
# lines: the rows it covers right of the cross-hair span as far as the
# placed wedge's, not a box of half its height that the line tool's angle
# assist would bend them into.
new_item m "Create New Schematic Symbol" document
choose_from_insert l
click_at $((VX + 90)) $((VY + 90))
xdotool key a
sleep 0.3
xdotool key a
sleep 0.3
click_at $((VX + 180)) $((VY + 180))
click_at $((VX + 90)) $((VY + 270))
click_at $((VX + 90)) $((VY + 90))
xdotool key Escape
sleep 0.3
WEDGES="$WORK/Wedges.p3l"
save_item_into "$WEDGES" WEDGE "Save Schematic Symbol As"
window_named "^DRC Results$" && { failed "the wedge failed its check on Save As"; press_enter_in "^DRC Results$"; }
new_from_file_menu s document
wait_for 100 "no second schematic window" view_shown
find_view
choose_from_menu 212 Insert s
pick_from "$WEDGES" 0 || fail "\"Symbol...\" offered no wedge to choose"
focus_frame
PX=$((VX + VW / 3)) PY=$((VY + VH / 4))
# The first and last rows, right of the cross-hair's column and off its row,
# that hold light pixels (each channel at least 128: the lines, not the grid's
# dim dots) in the 150 by 200 pixels right of and below PX PY, in the last
# screenshot: "first last", or nothing.
light_rows() {
  convert "$WORK/shot.png" -crop "150x200+$((PX + 3))+$((PY - 10))" +repage txt:- 2>/dev/null |
    awk -F'[,: ()]+' -v skip=10 'NR > 1 && $2 != skip && $2 != skip - 1 && $2 != skip + 1 {
        if ($3 >= 128 && $4 >= 128 && $5 >= 128) { if (t == "" || $2 < t) t = $2; if ($2 > b) b = $2 } }
      END { if (t != "") print t, b }'
}
wedge_ghost_drawn() { shoot; [ -n "$(light_rows)" ]; }
xdotool mousemove $((PX + 6)) $((PY + 4))
sleep 0.2
xdotool mousemove "$PX" "$PY"
poll_for 100 wedge_ghost_drawn || failed "no ghost of the wedge at the mouse"
mark_screen
within 30 region_still $((PX + 3)) $((PY - 10)) 150 200 || echo "note: the wedge's ghost was not seen still"
set -- $(light_rows) 0 0
GHOST_SPAN=$(($2 - $1))
cp "$WORK/shot.png" "$WORK/wedge_ghost.png"
xdotool click 1
sleep 0.3
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
poll_for 100 wedge_ghost_drawn || failed "no wedge put down at the click"
set -- $(light_rows) 0 0
PLACED_SPAN=$(($2 - $1))
if [ "$PLACED_SPAN" -gt 20 ] && [ $((GHOST_SPAN * 10)) -ge $((PLACED_SPAN * 9)) ]; then
  passed "the wedge's ghost spans $GHOST_SPAN rows as the placed wedge spans $PLACED_SPAN"
else
  failed "the wedge's ghost spans $GHOST_SPAN rows where the placed wedge spans $PLACED_SPAN"
  [ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/wedge_ghost.png" "$XVFB_SHOTS/"
fi
finish_checks
