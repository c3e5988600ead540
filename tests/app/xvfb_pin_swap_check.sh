#!/bin/sh
# Pin swaps as a designer makes them, checked on a private X server by the
# pixels of screenshots.
#   - A project made by pl3_projectgen (a schematic of one NAND gate symbol
#     packaged as U1, pins 1 and 2 "IN", 3 "OUT", each showing its number) is
#     opened through "File", "Open General..." and the explorer; "Symbols",
#     "Swap Single Pins" arms the tool, and a click on the first input's end
#     swaps its number, which the view shows at once (the pixels beside the
#     pin change while the mouse stays); saved and opened again in a new
#     start, another number is drawn beside the pin (its pixels).
#   - The driver shows the Swap Pins dialog (1157) over U1: its title "Swap
#     Multiple Pins On U1", its face and the white cells of its grid; Cancel
#     ends it with 0 and the numbers as they were.
# The last screenshot is kept as xvfb_pin_swap_check.png in OUTPUT_DIR.
#   usage: xvfb_pin_swap_check.sh PL3 PROJECTGEN DRIVER [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_pin_swap_check.sh PL3 PROJECTGEN DRIVER [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
DRIVER=${3:?$USAGE}
RELEASE=${4:-}
OUT=${5:-.}
SHOT=xvfb_pin_swap_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Swapping.p3p"
"$PROJECTGEN" pinswap "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
read -r _ PINX PINY <<EOF
$(grep '^pin ' "$WORK/layout" | head -n 1)
EOF
[ -n "${PINY:-}" ] || fail "the test project does not hold the pin expected"

start_xvfb
start_program
open_through_explorer "$PROJECT"
PX=$((PINX / ZOOM - ORIGINX + VX))
PY=$((PINY / ZOOM - ORIGINY + VY))
echo "view ${VW}x${VH} at $VX,$VY; the first input's end at $PX,$PY"

# The number's text starts 8 pixels right of the pin end, 20 pixels high.
NUMBER="60x40+$((PX + 2))+$((PY - 20))"
# The mouse off the view, so that its cross hairs leave the number alone.
mouse_away() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.6
}
number_picture() {
  shoot
  convert "$WORK/shot.png" -crop "$NUMBER" +repage -format %# info: 2>/dev/null
}
number_ink() { count_other $((PX + 2)) $((PY - 20)) 60 40 000000; }

mouse_away
before=$(number_picture)
ink=$(number_ink)
echo "the number beside the pin: ${ink:-0} drawn pixels"
[ "${ink:-0}" -gt 20 ] || fail "no pin number is drawn beside the first input"

# "Symbols" (the eighth item of a maximised schematic's bar), "Swap Single
# Pins" (its eighth item).
choose_from_menu 290 Symbols Down Down Down Down Down Down Down Down
shoot
xdotool key Return
sleep 0.4
xdotool mousemove "$PX" "$PY"
sleep 0.6
# The same mouse position, so the cross hairs stand alike in both pictures:
# only the number may differ.
armed=$(number_picture)
xdotool click 1
sleep 0.6
clicked=$(number_picture)
ink=$(number_ink)
if [ -n "$clicked" ] && [ "$clicked" != "$armed" ] && [ "${ink:-0}" -gt 20 ]; then
  passed "the view shows the swapped number at once"
else
  failed "the view still shows the old number after the click"
fi
# Saved ("File", "Save") and opened again in a new start, the schematic
# shows the swapped number beside the pin.
open_file_menu document
xdotool key s
sleep 1.5
end_by_sigterm "after the swap was saved"
start_program
open_through_explorer "$PROJECT"
mouse_away
swapped=$(number_picture)
ink=$(number_ink)
if [ -n "$swapped" ] && [ "$swapped" != "$before" ] && [ "${ink:-0}" -gt 20 ]; then
  passed "after the click the pin shows another number"
else
  failed "the number beside the pin looks as it did before the click"
fi
end_by_sigterm "after the swapped schematic was shown"

# The Swap Pins dialog over U1, from the driver.
"$DRIVER" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
find_dialog "^Swap Multiple Pins On U1$"
shoot
face=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)
white=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" FFFFFF)
echo "Swap Pins at ${D_WIDTH}x${D_HEIGHT}+$D_X+$D_Y: $face face and $white white pixels"
passed "the dialog is titled \"Swap Multiple Pins On U1\""
[ "${face:-0}" -gt $((D_WIDTH * D_HEIGHT / 4)) ] && passed "the dialog's face is drawn" ||
  failed "the dialog's face is not drawn"
# Two editable cells of about 200 by 18 pixels.
[ "${white:-0}" -gt 3000 ] && passed "the grid draws its pin rows" || failed "the grid shows no white cells"
# "Cancel", 162 to 212 units across, 164 to 178 down, of 304 by 185.
xdotool mousemove $((D_X + 187 * D_WIDTH / 304)) $((D_Y + 171 * D_HEIGHT / 185)) click 1
if within 50 program_ended; then passed "Cancel closed the dialog"
else failed "the dialog stayed open after Cancel"; fi
cat "$WORK/program.out"
grep -q "^result 0$" "$WORK/program.out" && passed "the dialog ended with 0" || failed "the dialog's result was not 0"
grep -q "^pins 1 2 3$" "$WORK/program.out" && passed "the numbers are as they were" ||
  failed "Cancel changed the pin numbers"
finish_checks
