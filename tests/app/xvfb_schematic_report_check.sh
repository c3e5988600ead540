#!/bin/sh
# What the schematic tells the designer, on a private X server, checked by
# the pixels of screenshots and by the saved design listed before and after
# (pl3_projectgen listing, pl3_projectgen markers). The design is the
# README's first schematic (pl3_projectgen firstschematic: R1, R2 and C1 of
# the parts library, wired, packaged, net names VIN, VOUT and GND), opened
# through the explorer.
#   - "Q" over R1's body, then over C1's: "Query Schematic Symbol" lists five
#     lines (the designator, the definition's library and name, the
#     package's library and name), not the one line "Package : [none]";
#   - with "Config", "DRC Widows & Orphans" ticked On, the VIN wire deleted
#     (R1's pin 2 and R2's pin 1 then meet nothing and the VIN net name
#     stands on no wire), a wire drawn with both ends loose and a bus joined
#     to nothing, Shift+F9 (Perform DRC) lists its findings in "Check DRC"
#     and the saved page holds one marker for each: "Widow" at the two pins,
#     "Orphan" at the two loose wire ends, "Goes nowhere" at the net name and
#     at the bus, and no other.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_schematic_report_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_schematic_report_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_schematic_report_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_report_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
INCH=36576000
MIDDLE=1005840000  # the page's coordinate origin
# A point given in thousandths of an inch from the page's origin (y down),
# on the screen: at X Y -> "x y"; and in world units: world X Y.
at() { echo "$(sx $((MIDDLE + $1 * INCH / 1000))) $(sy $((MIDDLE + $2 * INCH / 1000)))"; }
world() { echo "$((MIDDLE + $1 * INCH / 1000)) $((MIDDLE + $2 * INCH / 1000))"; }
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}

# The rows of text a list box shows, counted down the middle of its face
# (a row of text is darker than the face, the chosen row darker still):
# text_rows_in X Y W H.
text_rows_in() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -scale "1x$4!" -depth 8 txt:- 2>/dev/null |
    awk -F'[(,)]' 'NR > 1 { ink = ($3 + 0) < 246; if (ink && !was) n++; was = ink } END { print n + 0 }'
}
# The rows of the list of the dialog find_dialog found (its face 14 pixels in
# from the dialog's top left, 280 by 150 pixels), once three screenshots a
# tenth apart show the same count (the dialog fills its list as it opens,
# the check writes its lines as it runs): ROWS, a poll's condition.
rows_settled() {
  shoot
  now=$(text_rows_in $((D_X + 14)) $((D_Y + 14)) 280 150)
  if [ "$now" -gt 0 ] && [ "$now" = "${ROWS:-}" ]; then
    SAME=$((SAME + 1))
  else
    SAME=0
  fi
  ROWS=$now
  # Three looks alike in a row: a busy machine may still be painting at two.
  [ "$SAME" -ge 2 ]
}
dialog_rows() {
  ROWS= SAME=0
  find_dialog "$1"
  poll_for 100 rows_settled
}

# ---- Query over a packaged symbol -----------------------------------------------------------
for part in R1 C1; do
  set -- $(layout_point body "$part")
  focus_frame
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
  xdotool mousemove $(($1 + 1)) "$2"
  sleep 0.2
  xdotool key q
  if within 50 window_named "^Query Schematic Symbol$"; then
    dialog_rows "^Query Schematic Symbol$"
    # Five lines; the package library's path, as long as the test's
    # temporary folder makes it, may run onto a second row.
    if [ "$ROWS" -eq 5 ] || [ "$ROWS" -eq 6 ]; then
      passed "Q over $part's body: \"Query Schematic Symbol\" names its designator, definition and package ($ROWS rows)"
    else
      failed "Q over $part's body: \"Query Schematic Symbol\" lists $ROWS lines, not the designator, definition and package"
    fi
    press_enter_in "^Query Schematic Symbol$"
  else
    failed "Q over $part's body opened no \"Query Schematic Symbol\""
  fi
done

# ---- The schematic check with the widows-and-orphans option on --------------------------------
choose_from_menu 72 Config w
xdotool key Return  # "On", the sub-menu's first line
sleep 0.4  # a person's pace: the menu closes before the next one opens
# The VIN wire taken by a click between R1's pin 2 and the net name, and deleted.
choose_from_menu 109 Edit e
click_at $(at -50 -200)
xdotool key Delete
if within 50 window_named "^Delete Selection$"; then
  answer_box "$(xdotool search --name "^Delete Selection$" | head -n 1)" y || failed "\"Delete Selection\" stayed after Yes"
fi
# A wire with both ends loose, and a bus joined to nothing, below C1's value.
choose_from_menu 211 Insert w
click_at $(at 100 450)
click_at $(at 300 450)
xdotool key Escape
sleep 0.3
choose_from_menu 211 Insert b
click_at $(at -300 450)
click_at $(at -100 450)
xdotool key Escape
sleep 0.3
mouse_off_view
saved_as drawn
set -- $(world -100 -200)
VINWIRE="wire $1 $2"
if grep -q "^$VINWIRE " "$WORK/drawn"; then
  failed "the VIN wire was not deleted"
fi
echo "the page the check runs on:"
grep -E '^(wire|bus|label) ' "$WORK/drawn"

focus_frame
set -- $(at 0 0)
xdotool mousemove "$1" "$2"
sleep 0.3
xdotool key shift+F9
if within 100 window_named "^Check DRC$"; then
  dialog_rows "^Check DRC$"
  # Two widows, two orphans, two that go nowhere and the run's last line.
  if [ "$ROWS" -ge 7 ]; then
    passed "Shift+F9: \"Check DRC\" lists the findings ($ROWS lines)"
  else
    failed "Shift+F9: \"Check DRC\" lists $ROWS lines, not the findings"
  fi
  press_enter_in "^Check DRC$"
else
  failed "Shift+F9 opened no \"Check DRC\""
fi
mouse_off_view
save_open_board_again
"$PROJECTGEN" markers "$PROJECT" "$ITEM" >"$WORK/markers" || failed "the saved schematic's markers could not be read"
# Each marker by its text and first point: "text x y", sorted.
awk '$1 == "marker" { text = $4; for (i = 5; i <= NF; i++) text = text " " $i; want = 1; next }
     $1 == "point" && want { print text "|" $2 " " $3; want = 0 }' "$WORK/markers" | sort >"$WORK/found"
{
  echo "Widow|$(awk '$1 == "pin" && $2 == "R1" && $3 == 2 { print $4, $5 }' "$WORK/listing.0")"
  echo "Widow|$(awk '$1 == "pin" && $2 == "R2" && $3 == 1 { print $4, $5 }' "$WORK/listing.0")"
  echo "Orphan|$(world 100 450)"
  echo "Orphan|$(world 300 450)"
  echo "Goes nowhere|$(awk '$1 == "label" && $5 == "VIN" { print $3, $4 }' "$WORK/listing.0")"
  echo "Goes nowhere|$(world -300 450)"
} | sort >"$WORK/wanted"
if cmp -s "$WORK/wanted" "$WORK/found"; then
  passed "the page holds a marker for each finding and no other"
else
  failed "the page's markers are not the findings (wanted, then found):"
  diff "$WORK/wanted" "$WORK/found"
fi
finish_checks
