#!/bin/sh
# The schematic's check on a design of three pages, on a private X server.
# pl3_projectgen threepages writes two projects: in the first a bus takes
# the nets D0 and D1 from page 1 to page 2 through an IO port on each page,
# and page 3 holds a wire whose two ends meet nothing and a net name on no
# wire; the second is the same with page 1's port left out, so that page 1's
# names do not leave its bus. Each is opened through the explorer, "Config",
# "DRC Widows & Orphans" ticked On, page 3 shown ("End") and Shift+F9 run;
# "Check DRC" is closed with Escape:
#   - the first passes its bus (no "Net does not leave bus": the names leave
#     by the port), and page 3 shows the loose wire's two "Orphan" markers
#     and the name's "Goes nowhere";
#   - the second reports "Net does not leave bus" at page 1's two names, the
#     fault the check stops at, and still marks page 3's loose ends;
# each saved and listed (pl3_projectgen markers): the markers page by page,
# and the design itself as it was before.
# The last screenshot is kept as xvfb_schematic_pages_check.png in OUTPUT_DIR.
#   usage: xvfb_schematic_pages_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_pages_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_schematic_pages_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_pages_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

ITEM=Main
"$PROJECTGEN" parts "$WORK/Parts.p3l" >/dev/null || fail "the parts library could not be written"
"$PROJECTGEN" threepages "$WORK/Ported.p3p" "$ITEM" "$WORK/Parts.p3l" >/dev/null ||
  fail "the ported project could not be written"
"$PROJECTGEN" threepages "$WORK/Unported.p3p" "$ITEM" "$WORK/Parts.p3l" fault >/dev/null ||
  fail "the unported project could not be written"

# The markers of the saved design, one a line: "PAGE TEXT".
markers_by_page() {
  "$PROJECTGEN" markers "$PROJECT" "$ITEM" |
    awk '$1 == "page" { p = $2 } $1 == "marker" { $1 = $2 = $3 = ""; sub(/^ +/, ""); print p, $0 }'
}

# One project: opened, the option ticked, page 3 shown and checked; its view
# before and after the run compared, then saved and listed.
check_project() {
  PROJECT=$1
  list_design "$WORK/listing.before"
  open_through_explorer "$PROJECT"
  widows_and_orphans_on_last_page
  mouse_off_view
  cp "$WORK/shot.png" "$WORK/page3.before.png"
  check_schematic_and_close
  mouse_off_view
  CHANGED=$(changed_between "$WORK/page3.before.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")
  save_open_board_again
  list_design "$WORK/listing.after"
  markers_by_page >"$WORK/markers"
  cat "$WORK/markers"
}
# A page's markers as listed, sorted, joined by ", ": page_markers N.
page_markers() {
  awk -v n="$1" '$1 == n { $1 = ""; sub(/^ /, ""); print }' "$WORK/markers" | sort | paste -sd, - | sed 's/,/, /g'
}
# Page 3's loose wire and lone name marked, saved and on the screen:
# page3_marked WHEN.
page3_marked() {
  if [ "$(page_markers 3)" = "Goes nowhere, Orphan, Orphan" ]; then
    passed "page 3's loose wire and lone name are marked $1"
  else
    failed "page 3 carries \"$(page_markers 3)\", not its loose ends, $1"
  fi
  if [ "${CHANGED:-0}" -gt 100 ]; then
    passed "page 3 shows its markers $1 ($CHANGED pixels changed)"
  else
    failed "page 3 looks as it did before the run $1 ($CHANGED pixels changed)"
  fi
}

start_xvfb
start_program

# ---- A bus taken to page 2 by its IO port ---------------------------------------------------
check_project "$WORK/Ported.p3p"
same_listing "the check of the ported design" "$WORK/listing.before" "$WORK/listing.after"
if [ -z "$(page_markers 1)" ] && [ -z "$(page_markers 2)" ]; then
  passed "the names that leave page 1's bus by its port are no fault"
else
  failed "pages 1 and 2 carry markers: $(page_markers 1) / $(page_markers 2)"
fi
page3_marked "after the run that passed its bus"

# ---- The same without page 1's port: the fault, and page 3 still -------------------------------
end_by_sigterm "after the first design's check"
start_program
check_project "$WORK/Unported.p3p"
same_listing "the check of the unported design" "$WORK/listing.before" "$WORK/listing.after"
if [ "$(page_markers 1)" = "Net does not leave bus, Net does not leave bus" ]; then
  passed "page 1's names that do not leave its bus are the fault reported"
else
  failed "page 1 carries \"$(page_markers 1)\""
fi
page3_marked "beside the fault on page 1"
shoot
finish_checks
