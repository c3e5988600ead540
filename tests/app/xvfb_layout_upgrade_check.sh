#!/bin/sh
# A board saved by an early release, opened on a private X server and checked
# by the pixels of screenshots. pl3_projectgen writes a generated board whose
# Version record says 1; opening it through the explorer upgrades it to the
# current layout under the modeless "Please wait, updating diagram..." dialog
# and its progress bar. Its first step says "File is too old to import" in a
# box captioned "Pelmora3" and waits for OK, so the dialog stands on the
# screen long enough to be seen whole, however fast the machine:
#   - the box comes up while the dialog is shown: moved onto the bare screen,
#     the dialog draws its face (its own grey over most of it) with the
#     progress bar's frame on it;
#   - OK lets the upgrade run to its end: the dialog goes and the board opens
#     in its window with its tracks drawn.
#   usage: xvfb_layout_upgrade_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_layout_upgrade_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_layout_upgrade_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_layout_upgrade_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Old.p3p"
"$PROJECTGEN" board "$PROJECT" Main --tracks 200 --vias 20 --layout-version 1 >"$WORK/layout" ||
  fail "the test project could not be written"

WAIT_NAME='^Please wait, updating diagram\.\.\.$'
start_xvfb
start_program
open_explorer "$PROJECT"
choose_first_explorer_item

wait_for 150 "no \"File is too old to import\" box while the board loads" window_named "^Pelmora3$"
BOX=$(xdotool search --name "^Pelmora3$" | head -n 1)
if window_named "$WAIT_NAME"; then
  passed "the upgrade dialog stands while the first step's box waits"
else
  failed "no \"Please wait, updating diagram...\" window while the board loads"
fi
DIALOG=$(xdotool search --name "$WAIT_NAME" 2>/dev/null | head -n 1)
if [ -n "$DIALOG" ]; then
  # The dialog is moved onto the bare (black) screen below the toolbars, so
  # that what is seen there can only be what it draws.
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
  xdotool windowmove "$DIALOG" $((1020 - D_WIDTH)) $((764 - D_HEIGHT)) 2>/dev/null
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/D_/')"
  echo "the dialog ${D_WIDTH}x${D_HEIGHT} at $D_X,$D_Y"
  drawn() {
    shoot
    FACE=$(pixel_colour $((D_X + 3)) $((D_Y + D_HEIGHT - 3)))
    [ -n "$FACE" ] || return 1
    FACE_PIXELS=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" "$FACE")
    # The progress bar's frame: pixels of other colours across its row.
    BAR=$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" "$FACE")
    [ "$FACE" != "000000" ] && [ $((FACE_PIXELS * 2)) -gt $((D_WIDTH * D_HEIGHT)) ] && [ "${BAR:-0}" -gt $((D_WIDTH)) ]
  }
  if within 50 drawn; then
    passed "the dialog is drawn: its face #$FACE over $FACE_PIXELS pixels, $BAR pixels of its progress bar"
  else
    failed "the dialog is not drawn (face #${FACE:-?} over ${FACE_PIXELS:-?} pixels, ${BAR:-?} other)"
  fi
  cp "$WORK/shot.png" "$WORK/dialog.png"
fi

focus_window "$BOX"
xdotool key Return
if within 300 window_gone "$WAIT_NAME"; then
  passed "the dialog goes when the upgrade ends"
else
  failed "the upgrade dialog stayed"
fi
wait_for 150 "no board window after the upgrade" view_shown
sleep 0.5
find_view
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
shoot
read -r COLOUR COUNT <<EOF
$(view_colour)
EOF
if [ "${COUNT:-0}" -gt 200 ]; then
  passed "the upgraded board is drawn ($COUNT pixels of #$COLOUR)"
else
  failed "the upgraded board's view shows nothing (${COUNT:-0} pixels)"
fi
cp "$WORK/dialog.png" "$WORK/shot.png" 2>/dev/null
finish_checks
