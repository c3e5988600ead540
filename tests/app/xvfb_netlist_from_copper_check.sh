#!/bin/sh
# The netlist from copper as a designer makes it, checked on a private X
# server. A project made by pl3_projectgen holds a board whose track joins
# R1 and R2 of net SIG through R3 of net GND. Nets, Net Editing, Enabled,
# then Generate Netlist and Yes to its question: the copper makes one net of
# the three pads, so a pin changes its net and says so in the Diagram
# Console, whose lines are counted by their pixels; the saved board's log
# holds the line.
#   usage: xvfb_netlist_from_copper_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_netlist_from_copper_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_netlist_from_copper_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_netlist_from_copper_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Copper.p3p"
"$PROJECTGEN" coppernet "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
start_xvfb
start_program
open_through_explorer "$PROJECT"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3

# The Diagram Console: the band below the view, its text dark on white.
console_text() {
  shoot
  count_other "$VX" $((VY + VH + 40)) "$VW" 90 FFFFFF F0F0F0
}
BEFORE=$(console_text)
echo "console text before: $BEFORE pixels"

net_editing_item 0
net_editing_item 4
if within 100 window_named "^Pelmora3$"; then
  passed "Generate Netlist asks before it destroys the netlist"
else
  failed "no question before the netlist was replaced"
fi
BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
answer_box "$BOX" Return
within 100 window_gone "^Pelmora3$" || failed "the question stayed"
sleep 0.5
logged() { AFTER=$(console_text); [ "${AFTER:-0}" -gt $((BEFORE + 100)) ]; }
if within 100 logged; then
  passed "the Diagram Console lists the pin that changed its net ($AFTER text pixels, $BEFORE before)"
else
  failed "nothing new in the Diagram Console (${AFTER:-?} text pixels, $BEFORE before)"
fi

save_and_read_log
if grep -q 'has changed from net' "$WORK/log"; then
  passed "the log holds the pin's change of net"
else
  failed "no change of net in the log"
fi
finish_checks
