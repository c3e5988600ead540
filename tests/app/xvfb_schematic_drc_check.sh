#!/bin/sh
# The schematic's DRC as a designer runs it, checked on a private X server by
# the pixels of screenshots. pl3_projectgen writes a project whose schematic
# holds one unpackaged symbol. Opened through the explorer:
#   - "Insert", "Wire" across an empty part of the page draws a wire whose two
#     loose ends get hot-spot squares: more is drawn round each end than round
#     the middle of the wire;
#   - "Tools", "Perform DRC..." shows "Check DRC" with its report lines; its
#     button (now "OK") closes it;
#   - the page then shows the run's marker: the symbol's "Unpackaged Symbol".
# Then, in a new schematic of two pages with "DRC Widows & Orphans" on and a
# loose wire on each page, one run marks the orphans of both pages; the two
# ends of each wire (shorter than a label) keep their labels apart, one
# leader running up and the other down, where labels printed over each
# other would both stand below.
# The last screenshot is kept as xvfb_schematic_drc_check.png in OUTPUT_DIR.
#   usage: xvfb_schematic_drc_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_schematic_drc_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_schematic_drc_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_schematic_drc_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Checks.p3p"
"$PROJECTGEN" packagesymbol "$PROJECT" Main "$WORK/Packages.p3l" >"$WORK/layout" ||
  fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF2
$(grep '^view ' "$WORK/layout")
EOF2
read -r _ SYMBOLX SYMBOLY <<EOF2
$(grep '^symbol ' "$WORK/layout")
EOF2
[ -n "${SYMBOLY:-}" ] || fail "the test project does not hold the symbol expected"

# What is drawn (neither the black background nor the white cross hairs) in
# a box of the last screenshot centred on x y: x y half-size.
drawn_round() {
  count_other $(($1 - $3)) $(($2 - $3)) $((2 * $3 + 1)) $((2 * $3 + 1)) 000000 FFFFFF
}
# Pixels that differ between the screenshot before the run and the last one,
# in a box centred on x y: x y half-size.
changed_round() {
  box="$((2 * $3 + 1))x$((2 * $3 + 1))+$(($1 - $3))+$(($2 - $3))"
  convert "$WORK/before.png" -crop "$box" +repage "$WORK/before-box.png"
  convert "$WORK/shot.png" -crop "$box" +repage "$WORK/after-box.png"
  compare -metric AE "$WORK/before-box.png" "$WORK/after-box.png" null: 2>&1 | sed 's/[^0-9].*//'
}
# The ends of the wire drawn on row y of the view, where the clicks snapped
# to: the run of drawn pixels on that row of the last screenshot, as E1 E2.
wire_ends() {
  ends=$(convert "$WORK/shot.png" -crop "${VW}x1+${VX}+$1" +repage -fill black -opaque white \
    -fill white +opaque black -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk '$NF ~ /255,255,255|gray\(255\)|white/ { split($2, g, /[x+]/); if (g[1] > 20) { print g[3], g[3] + g[1] - 1; exit } }')
  set -- $ends
  [ $# -eq 2 ] || fail "the wire's row shows no run of pixels"
  E1=$((VX + $1))
  E2=$((VX + $2))
}
# A marker's line runs from each of the wire's loose ends to its label, which
# stands below the end or, kept clear of the other end's, above it: the white
# pixels of strips above and below both ends (the wire near row y), in the
# last screenshot.
marker_line() {
  row=$(wire_row "$1")
  [ -n "$row" ] || fail "no wire drawn near row $1"
  wire_ends "$row"
  white=0
  for end in "$E1" $((E2 - 25)); do
    up=$(count_colour "$end" $((VY + 2)) 26 $((row - VY - 27)) FFFFFF)
    down=$(count_colour "$end" $((row + 27)) 26 $((VY + VH - row - 29)) FFFFFF)
    white=$((white + ${up:-0} + ${down:-0}))
  done
  echo "$white"
}
# The white pixels of strips above and below each end, from a little left of
# it to well right of it (a label stands right of its points, and its leader
# leans that way): the left end's, then the right end's, as "U1 D1 U2 D2".
marker_strips() {
  row=$(wire_row "$1")
  [ -n "$row" ] || fail "no wire drawn near row $1"
  wire_ends "$row"
  for end in "$E1" "$E2"; do
    printf '%s %s ' "$(count_colour $((end - 8)) $((VY + 2)) 48 $((row - VY - 27)) FFFFFF)" \
      "$(count_colour $((end - 8)) $((row + 27)) 48 $((VY + VH - row - 29)) FFFFFF)"
  done
}
# The two orphans' labels stand apart, one above the wire and one below it
# (the wire is shorter than a label: printed over each other, both would
# stand below, and both leaders run down): of the white each run drew
# (strips BEFORE, strips AFTER), one end's leader runs up alone and the
# other's down alone. labels_apart "U1 D1 U2 D2" "U1 D1 U2 D2"
labels_apart() {
  set -- $1 $2
  u1=$(($5 - $1)) d1=$(($6 - $2)) u2=$(($7 - $3)) d2=$(($8 - $4))
  LEADERS="left end $u1 up, $d1 down; right end $u2 up, $d2 down"
  { [ "$u1" -gt 20 ] && [ "$d1" -lt 10 ] && [ "$d2" -gt 20 ] && [ "$u2" -lt 10 ]; } ||
    { [ "$d1" -gt 20 ] && [ "$u1" -lt 10 ] && [ "$u2" -gt 20 ] && [ "$d2" -lt 10 ]; }
}
mouse_away() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.5
}

start_xvfb
start_program
open_through_explorer "$PROJECT"
SX=$((SYMBOLX / ZOOM - ORIGINX + VX))
SY=$((SYMBOLY / ZOOM - ORIGINY + VY))
echo "view ${VW}x${VH} at $VX,$VY; the symbol's top edge at $SX,$SY"

# A wire across the lower part of the page, clear of the symbol.
WY=$((VY + 4 * VH / 5))
W1=$((VX + VW / 4))
W2=$((VX + 3 * VW / 4))
focus_frame
choose_from_menu 212 Insert w
click_track "$W1" "$WY" "$W2" "$WY"
mouse_away
shoot
cp "$WORK/shot.png" "$WORK/before.png"
wire=$(drawn_round $(((W1 + W2) / 2)) "$WY" 6)
WY=$(wire_row "$WY")
[ -n "$WY" ] || fail "no wire drawn near the clicks' row"
wire=$(drawn_round $(((W1 + W2) / 2)) "$WY" 6)
[ "${wire:-0}" -gt 5 ] || fail "no wire drawn across the page ($wire pixels at its middle)"
wire_ends "$WY"
left=$(drawn_round "$E1" "$WY" 6)
right=$(drawn_round "$E2" "$WY" 6)
echo "wire from $E1 to $E2 on row $WY: $wire pixels round the middle, $left and $right round the ends"
if [ "$left" -gt $((wire / 2 + 8)) ] && [ "$right" -gt $((wire / 2 + 8)) ]; then
  passed "both loose ends of the wire carry a hot-spot square"
else
  failed "the loose ends show no hot-spot squares ($left and $right against $wire round the middle)"
fi

# Tools (the seventh item of a maximised schematic's bar), Perform DRC...
choose_from_menu 252 Tools d
wait_for 100 "Perform DRC... opened no \"Check DRC\" dialog" window_named "^Check DRC$"
sleep 1
shoot
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^Check DRC$" | head -n 1)" | sed 's/^/D/')"
lines=$(count_other $((DX + 12)) $((DY + 12)) $((DWIDTH - 24)) $((DHEIGHT / 3)) FFFFFF F0F0F0)
if [ "${lines:-0}" -gt 100 ]; then
  passed "\"Check DRC\" lists its report lines ($lines text pixels)"
else
  failed "\"Check DRC\" shows no report lines ($lines text pixels)"
fi
cp "$WORK/shot.png" "$WORK/dialog.png"
xdotool key Escape
wait_for 50 "the \"Check DRC\" dialog stayed after its button" window_gone "^Check DRC$"
focus_frame
mouse_away
shoot
# The marker (its line and its label, drawn white) changes the page round the
# symbol; compared with the screenshot taken before the run.
changed=$(changed_round "$SX" "$SY" 80)
echo "$changed pixels changed round the symbol"
if [ "${changed:-0}" -gt 150 ]; then
  passed "the page shows the unpackaged symbol's marker after the run"
else
  failed "no marker appeared at the unpackaged symbol ($changed pixels changed)"
fi
cp "$WORK/shot.png" "$WORK/first-run.png"

# A new schematic of two pages with the widows-and-orphans check on ("Config",
# "DRC Widows & Orphans", "On"): a loose wire on each page. The run reports the
# orphans of both pages, leaving page 2 showing its markers; "Goto Previous
# Page" shows page 1's.
end_by_sigterm "after the first run"
start_program
new_schematic
choose_from_menu 71 Config w
xdotool key Return
sleep 0.4
# The menu bar keeps the keyboard after a choice from a sub-menu; Escape
# hands it back, as it does for a designer.
xdotool key Escape
sleep 0.3
page_wire() {
  focus_frame
  choose_from_menu 212 Insert w
  click_track "$W1" "$1" "$W2" "$1"
  mouse_away
}
W1=$((VX + VW / 4))
W2=$((VX + 3 * VW / 4))
# The same row on both pages, low enough that the fine snap of the wire's
# ends leaves room above it for the marker's line.
ROW1=$((VY + 2 * VH / 3))
ROW2=$ROW1
page_wire "$ROW1"
shoot
page1=$(marker_line "$ROW1")
strips1=$(marker_strips "$ROW1")
# "&New Page" shares its key with "Goto &Next Page": the first press marks it.
choose_from_menu 158 Schematic n Return
sleep 0.5
page_wire "$ROW2"
shoot
page2=$(marker_line "$ROW2")
strips2=$(marker_strips "$ROW2")
choose_from_menu 252 Tools d
wait_for 100 "the second run opened no \"Check DRC\" dialog" window_named "^Check DRC$"
sleep 1
xdotool key Escape
wait_for 50 "the second \"Check DRC\" stayed" window_gone "^Check DRC$"
focus_frame
mouse_away
shoot
after2=$(marker_line "$ROW2")
echo "page 2: $page2 white pixels above and below the wire's ends before the run, $after2 after"
if [ "$after2" -gt $((page2 + 40)) ]; then
  passed "page 2 shows its orphan's marker after the run"
else
  failed "page 2 shows no orphan's marker after the run ($page2 then $after2 white pixels)"
fi
if labels_apart "$strips2" "$(marker_strips "$ROW2")"; then
  passed "page 2's two orphans keep their labels apart, one above the wire and one below ($LEADERS)"
else
  failed "page 2's two orphans print their labels over each other ($LEADERS)"
fi
choose_from_menu 158 Schematic p
sleep 0.5
mouse_away
shoot
after1=$(marker_line "$ROW1")
echo "page 1: $page1 white pixels above and below the wire's ends before the run, $after1 after"
if [ "$after1" -gt $((page1 + 40)) ]; then
  passed "Goto Previous Page shows page 1's orphan marker from the same run"
else
  failed "page 1 shows no orphan's marker ($page1 then $after1 white pixels)"
fi
if labels_apart "$strips1" "$(marker_strips "$ROW1")"; then
  passed "page 1's two orphans keep their labels apart, one above the wire and one below ($LEADERS)"
else
  failed "page 1's two orphans print their labels over each other ($LEADERS)"
fi
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
end_by_sigterm "after the runs"
finish_checks
