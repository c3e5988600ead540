#!/bin/sh
# What a copied page takes and what a deleted page leaves, on a private X
# server, each step saved and listed (pl3_projectgen listing and markers):
#   - the README's first schematic (pl3_projectgen firstschematic): "Schematic",
#     "Copy Page" makes page 2 with C2, R3 and R4 packaged; "Delete Page"
#     with Yes takes page 2 away with the package instances its parts alone
#     used: the schematic lists as it was written, and F4 twice over C1 (the
#     first unpackages it) offers C1's own package first, so that Enter
#     packages C1 as C1 again;
#   - pl3_projectgen threepages: "DRC Widows & Orphans" On, page 3 shown
#     ("End") and checked (Shift+F9, then Escape): page 3 carries its
#     markers; "Copy Page" then makes page 4 with page 3's parts, wires and
#     net name and none of the check's markers, and page 3 keeps its own.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_page_parts_check.png in OUTPUT_DIR.
#   usage: xvfb_page_parts_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_page_parts_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_page_parts_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

# "Schematic" (158 pixels in) and its lines: New Page (1), Copy Page (2),
# Delete Page (3).
SCHEMATIC_MENU=158
# The packaging pop-up's face below and right of the pointer: popup_at X Y.
popup_at() {
  shoot
  [ "$(count_colour $(($1 + 4)) $(($2 + 4)) 100 40 F0F0F0)" -gt 2000 ]
}
popup_gone_from() { ! popup_at "$@"; }

# ---- Copy Page, then Delete Page -------------------------------------------------------------
open_first_schematic
set -- $(layout_point body C1)
C1X=$1 C1Y=$2
menu_line "$SCHEMATIC_MENU" 2
mouse_away
saved_as copied
if grep -q '^symbol C2 2 ' "$WORK/copied" && grep -q '^instance C2 ' "$WORK/copied"; then
  passed "Copy Page made page 2 with C2 packaged"
else
  failed "Copy Page made no packaged C2 on page 2:"
  grep -E '^(page|symbol|instance|package) ' "$WORK/copied"
fi
menu_line "$SCHEMATIC_MENU" 3
find_dialog "^Pelmora3$"
answer_box "$D" Return || failed "\"Are you sure you want to delete this page?\" stayed after Enter"
mouse_away
saved_as deleted
if same_sorted listing.0 deleted; then
  passed "Delete Page took page 2 with the package instances of its parts"
else
  failed "after Delete Page the schematic is not as written (as written, then as it is):"
  diff "$WORK/listing.0" "$WORK/deleted"
fi
# F4 over C1 unpackages it; F4 again offers the free packages, C1's own
# first once no copy's instance is left, and Enter takes the first line.
key_over "$C1X" "$C1Y" F4
mouse_away
key_over "$C1X" "$C1Y" F4
wait_for 100 "the second F4 over C1 opened no menu" popup_at "$C1X" "$C1Y"
xdotool key Down Return
wait_for 50 "the package menu stayed after Enter" popup_gone_from "$C1X" "$C1Y"
mouse_away
saved_as repackaged
if same_sorted listing.0 repackaged; then
  passed "F4 offered C1's own package first after Delete Page"
else
  failed "F4 after Delete Page packaged C1 otherwise (as written, then as it is):"
  diff "$WORK/listing.0" "$WORK/repackaged"
fi
exit_without_saving

# ---- The check's markers stay with the page it marked --------------------------------------------
ITEM=Main PROJECT="$WORK/Three.p3p"
"$PROJECTGEN" threepages "$PROJECT" "$ITEM" "$WORK/Parts.p3l" >/dev/null || fail "the three pages could not be written"
start_program
open_through_explorer "$PROJECT"
widows_and_orphans_on_last_page
check_schematic_and_close
mouse_off_view
menu_line "$SCHEMATIC_MENU" 2
mouse_away
save_open_board_again
list_design "$WORK/three"
"$PROJECTGEN" markers "$PROJECT" "$ITEM" >"$WORK/markers" || fail "the markers could not be listed"
# A page's markers, their texts sorted and joined by ", ": page_markers N.
page_markers() {
  awk -v n="$1" '$1 == "page" { p = $2 } $1 == "marker" && p == n { $1 = $2 = $3 = ""; sub(/^ +/, ""); print }' \
    "$WORK/markers" | sort | paste -sd, - | sed 's/,/, /g'
}
# A page's wires, net names and parts' places (the copies are named anew),
# listed: page_lines N.
page_lines() {
  awk -v n="$1" '$1 == "page" { p = $2; next }
    p == n && ($1 == "wire" || $1 == "label") { print }
    p == n && $1 == "symbol" { print $1, $4, $5, $6 }' "$WORK/three" | sort
}
if [ -n "$(page_markers 3)" ]; then
  passed "page 3 keeps the check's markers: $(page_markers 3)"
else
  failed "page 3 lost the check's markers"
fi
if grep -q '^page 4$' "$WORK/three" && [ -n "$(page_lines 4)" ] && [ "$(page_lines 3)" = "$(page_lines 4)" ]; then
  passed "Copy Page made page 4 with page 3's items"
else
  failed "page 4 does not hold page 3's items:"
  cat "$WORK/three"
fi
if [ -z "$(page_markers 4)" ]; then
  passed "the copy of page 3 carries none of the check's markers"
else
  failed "the copy of page 3 carries the check's markers: $(page_markers 4)"
fi
shoot
finish_checks
