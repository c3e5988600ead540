#!/bin/sh
# A click with nothing in hand takes the item under it, whatever was copied
# before, on a private X server: the README's first schematic (pl3_projectgen
# firstschematic: R1, R2, C1) opened through the explorer, every step saved
# and listed (pl3_projectgen listing):
#   - a rectangle round C1's pins (C1 in hand), "Edit", "Copy", Escape: the
#     copy is on the clipboard and nothing is in hand;
#   - "Schematic", "Copy Page": page 2 holds a copy of each part;
#   - a click on the body of C1's copy, the mouse moved down and a click:
#     the part is moved, no symbol is added;
#   - the same on R1's copy;
#   - Backspace twice gives the page back as copied;
#   - "Edit", "Copy" (the Copy tool), a click on C1's copy and a click lower
#     put down one copy; the next click and click on R1's copy move it, and
#     Backspace takes that move back (packaging the copy cleared the steps
#     before it).
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_click_after_copy_check.png in OUTPUT_DIR.
#   usage: xvfb_click_after_copy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_click_after_copy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_click_after_copy_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic_parts
symbols() { awk '$1 == "symbol"' "$WORK/$1" | wc -l; }
# The symbol lines of a page of a listing: page_symbols FILE PAGE.
page_symbols() { awk -v p="$2" '$1 == "page" { on = $2 == p } on && $1 == "symbol"' "$WORK/$1"; }

# C1 taken by a rectangle round its pins, copied to the clipboard, let go.
keep_free_bar
band $((R1X - 60)) $((PIN1Y - 14)) $((PIN1X + 6 * 1828800 / ZOOM + 10)) $((PIN1Y + 12))
# With items in hand the bar holds "Selection" and "Options" before "Edit".
choose_from_menu 219 Edit c
xdotool key Escape
wait_for 50 "Escape after the copy left C1 in hand" free_now
mouse_away
saved_as before_copy
# "Schematic" (158 pixels in): its lines New Page (1), Copy Page (2).
menu_line 158 2
mouse_away
saved_as copied
[ "$(symbols copied)" -eq 6 ] || fail "Copy Page did not copy the three parts: $(symbols copied) symbols"

# A click on a part's body, the mouse down 45 pixels and a click: the part
# moved, nothing added. The click is done once the saved design is no
# longer as listed in BEFORE; the checks judge the last listing in AFTER.
# click_and_put WHO X Y BEFORE AFTER.
changed_from() { ! same_sorted "$@"; }
click_and_put() {
  click_at "$2" "$3"
  glide "$2" "$3" "$2" $(($3 + 45))
  xdotool click 1
  mouse_away
  saved_showing 50 "$5" changed_from "$4" "$5"
}
click_and_put C1 "$C1X" "$C1Y" copied first
click_and_put R1 "$R1X" "$R1Y" first second
if [ "$(symbols second)" -eq 6 ]; then
  passed "the clicks added no symbol"
else
  failed "the clicks added symbols: $(symbols second), not 6 (page 2 as copied, then as it is):"
  diff "$WORK/copied" "$WORK/second"
fi
# moved_one BEFORE AFTER: page 2 holds as many symbols, one of them elsewhere.
moved_one() {
  [ "$(page_symbols "$1" 2 | wc -l)" -eq "$(page_symbols "$2" 2 | wc -l)" ] &&
    [ "$(page_symbols "$1" 2)" != "$(page_symbols "$2" 2)" ]
}
if moved_one copied first && moved_one first second; then
  passed "each click moved the part under it"
else
  failed "a click did not move the part under it"
fi
if [ "$(page_symbols copied 1)" = "$(page_symbols second 1)" ]; then
  passed "page 1 is as it was"
else
  failed "page 1 changed"
fi
view_key BackSpace
view_key BackSpace
saved_as undone
if same_sorted copied undone; then
  passed "two Backspaces gave back the page as copied"
else
  failed "two Backspaces did not give back the page as copied (copied, then undone):"
  diff "$WORK/copied" "$WORK/undone"
fi

# The Copy tool ("Edit", "Copy" with nothing in hand): a click on C1's copy
# takes a copy of it, a click lower puts it down, one step; the next click
# takes the part under it again.
choose_from_menu 109 Edit c
click_and_put C1 "$C1X" "$C1Y" undone tool_copy
if [ "$(symbols tool_copy)" -eq 7 ]; then
  passed "the Copy tool put down one copy"
else
  failed "the Copy tool left $(symbols tool_copy) symbols, not 7"
fi
click_and_put R1 "$R1X" "$R1Y" tool_copy after_tool
if [ "$(symbols after_tool)" -eq 7 ] && moved_one tool_copy after_tool; then
  passed "after the Copy tool a click moved the part under it"
else
  failed "after the Copy tool a click did not move the part under it ($(symbols after_tool) symbols)"
fi
# The copy was packaged anew, which clears the steps before it: Backspace
# takes back the move, and a second finds nothing more to take.
view_key BackSpace
view_key BackSpace
saved_as tool_undone
if same_sorted tool_copy tool_undone; then
  passed "Backspace took back the move after the copy"
else
  failed "Backspace did not give back the design as after the copy (after the copy, then undone):"
  diff "$WORK/tool_copy" "$WORK/tool_undone"
fi
shoot
finish_checks
