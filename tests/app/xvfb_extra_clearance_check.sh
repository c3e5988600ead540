#!/bin/sh
# The pad stack's "Extra Clearance" dialog on a private X server, checked by
# the pixels of screenshots. On a new pad stack (File, New, New PCB Pad
# Stack...), "Pad Stack", "Extra Clearance..." opens the dialog with its face
# and captions drawn and "Expand by" not ticked; Space ticks it, Tab and
# "12" fill its amount, Enter (OK) closes the dialog; opened again, the box
# is drawn ticked (filled: less white in it than the first time), and Escape
# closes it.
#   usage: xvfb_extra_clearance_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_extra_clearance_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_extra_clearance_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

open_extra_clearance() {
  focus_frame
  xdotool key alt+s
  sleep 0.4
  xdotool key e
  find_dialog "^Extra Clearance$"
  shoot
}

# White pixels in and around the "Expand by" box (a tick fills the box with
# black): the template is 245 by 100 dialog units, the box at (14..24, 19..29).
box_white() {
  bx=$((D_X + 12 * D_WIDTH / 245))
  by=$((D_Y + 17 * D_HEIGHT / 100))
  count_colour "$bx" "$by" $((14 * D_WIDTH / 245)) $((14 * D_HEIGHT / 100)) FFFFFF
}

start_xvfb
start_program
new_item t "Create New Padstack"
open_extra_clearance
check_dialog_drawn 300
before=$(box_white)
cp "$WORK/shot.png" "$OUT/xvfb_extra_clearance_dialog.png" 2>/dev/null
xdotool key space
sleep 0.2
xdotool key Tab
xdotool type --delay 20 12
xdotool key Return
if within 50 no_window_named "^Extra Clearance$"; then passed "OK closed the dialog"; else failed "the dialog stayed open after OK"; fi
sleep 0.5
open_extra_clearance
after=$(box_white)
echo "white in the \"Expand by\" box: $before before, $after after"
[ "${before:-0}" -gt $((${after:-0} + 20)) ] && passed "the pad stack kept \"Expand by\" ticked" ||
  failed "the box is not drawn ticked when the dialog opens again"
xdotool key Escape
if within 50 no_window_named "^Extra Clearance$"; then passed "Escape closed the dialog"; else failed "the dialog stayed open"; fi
cp "$WORK/shot.png" "$OUT/$SHOT" 2>/dev/null
end_by_sigterm "with the pad stack open"
finish_checks
