#!/bin/sh
# Configure Layers and Select Net as a designer uses them, checked on a
# private X server by the pixels of screenshots. A project made by
# pl3_projectgen (a board of four placed symbols R1 to R4 with a pad each on
# the top layer; R3 and R4 make net "GND") is opened through the explorer;
# then, with keys through xdotool:
#   - "Config", "Layer...": Configure Layers lists the layers, each row with
#     its colour stroke (the top layer's red among them);
#   - its "Edit Layer" opens Edit Layer on the selected (current) layer, whose
#     colour field shows the layer's red swatch; the next colour chosen and
#     OK, then OK in Configure Layers: the pads on the top layer are drawn in
#     the new colour;
#   - "Tools", "Highlight Net By Name...": Select Net shows its first net on
#     the highlight colour; OK highlights the net: R3's pad changes colour.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_layer_dialogs_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_layer_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_layer_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_layer_dialogs_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_layer_dialogs_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Layers.p3p"
"$PROJECTGEN" netboard "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
pad_of() { grep "^pad $1 " "$WORK/layout"; }
read -r _ _ R1X R1Y <<EOF
$(pad_of R1)
EOF
read -r _ _ R3X R3Y <<EOF
$(pad_of R3)
EOF
[ -n "${R3Y:-}" ] || fail "the test project does not hold the pads expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
P1X=$(screen_x "$R1X") P1Y=$(screen_y "$R1Y")
P3X=$(screen_x "$R3X") P3Y=$(screen_y "$R3Y")
mouse_off() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); }
mouse_off
sleep 0.3
shoot
PAD=$(pixel_colour "$P1X" "$P1Y")
echo "view ${VW}x${VH} at $VX,$VY; R1's pad at $P1X,$P1Y (#$PAD), R3's at $P3X,$P3Y"
[ -n "$PAD" ] && [ "$PAD" != 000000 ] || fail "the opened board does not show R1's pad"

# ---- Configure Layers and Edit Layer ------------------------------------------------------
focus_frame
xdotool key alt+c
sleep 0.5
xdotool key l
if within 100 window_named "^Configure Layers$"; then
  sleep 0.5
  shoot
  window_box "^Configure Layers$"
  strokes=$(count_colour "$WX" "$WY" "$WW" "$WH" FF0000)
  if [ "${strokes:-0}" -ge 40 ]; then
    passed "Configure Layers shows its rows with colour strokes ($strokes red pixels)"
  else
    failed "Configure Layers shows no red colour stroke ($strokes red pixels)"
  fi
  # The list holds the focus: Tab to OK, Cancel, then Edit Layer.
  keys_in "^Configure Layers$" Tab Tab Tab space
  if within 100 window_named "^Edit Layer$"; then
    sleep 0.5
    shoot
    window_box "^Edit Layer$"
    swatch=$(count_colour "$WX" "$WY" "$WW" "$WH" FF0000)
    if [ "${swatch:-0}" -ge 40 ]; then
      passed "Edit Layer shows the layer's red colour swatch ($swatch pixels)"
    else
      failed "Edit Layer shows no red swatch ($swatch pixels)"
    fi
    # Name, Layer Active, Key Stroke, then the colour: the next one, and OK.
    keys_in "^Edit Layer$" Tab Tab Tab Down Return
    wait_for 100 "Edit Layer stayed open" window_gone "^Edit Layer$"
    # Back in Configure Layers, the focus on the list: Tab to OK.
    sleep 0.3
    shoot
    keys_in "^Configure Layers$" Tab space
    wait_for 100 "Configure Layers stayed open" window_gone "^Configure Layers$"
    mouse_off
    recoloured() {
      shoot
      NOW=$(pixel_colour "$P1X" "$P1Y")
      [ -n "$NOW" ] && [ "$NOW" != "$PAD" ] && [ "$NOW" != 000000 ]
    }
    if within 50 recoloured; then
      passed "after OK the top layer's pad is drawn in the new colour (#$PAD to #$NOW)"
    else
      failed "the top layer's pad kept its colour #$PAD after the colour was changed"
    fi
  else
    failed "Edit Layer did not open from Configure Layers"
    keys_in "^Configure Layers$" Escape
  fi
else
  failed "Config, Layer... opened no Configure Layers dialog"
  xdotool key Escape
fi

# ---- Select Net ---------------------------------------------------------------------------
mouse_off
sleep 0.3
shoot
GNDPAD=$(pixel_colour "$P3X" "$P3Y")
focus_frame
xdotool key alt+t
sleep 0.5
xdotool key n
if within 100 window_named "^Select Net$"; then
  sleep 0.5
  shoot
  window_box "^Select Net$"
  lit=$(count_colour "$WX" "$WY" "$WW" "$WH" 0078D7)
  if [ "${lit:-0}" -ge 30 ]; then
    passed "Select Net shows its first net selected ($lit highlight pixels)"
  else
    failed "Select Net shows no selected net ($lit highlight pixels)"
  fi
  keys_in "^Select Net$" Return
  wait_for 100 "Select Net stayed open" window_gone "^Select Net$"
  mouse_off
  highlighted() {
    shoot
    LIT=$(pixel_colour "$P3X" "$P3Y")
    [ -n "$LIT" ] && [ "$LIT" != "$GNDPAD" ] && [ "$LIT" != 000000 ]
  }
  if within 50 highlighted; then
    passed "OK highlights the chosen net: R3's pad turns from #$GNDPAD to #$LIT"
  else
    failed "R3's pad kept its colour #$GNDPAD after Select Net's OK"
  fi
else
  failed "Tools, Highlight Net By Name... opened no Select Net dialog"
fi

kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
shoot
finish_checks
