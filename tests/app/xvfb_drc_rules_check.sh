#!/bin/sh
# The board's design rule dialogs on a private X server, checked by the
# pixels of screenshots. On a new board:
#   - "DRC", "Configure..." opens "Configure Design Rules" with its plane
#     list holding the board's two copper layers, the first selected (a band
#     of the highlight colour with text drawn over it);
#   - its "Edit Rules..." opens "Edit DRC Rules" listing the board's three
#     rules: the first line in the highlight colour, two more lines of text
#     below it; Escape closes both dialogs;
#   - "Planes", "Clearance..." opens "Plane Clearances" with both copper
#     layers listed, the first selected; Escape closes it.
#   usage: xvfb_drc_rules_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_drc_rules_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_drc_rules_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

HIGHLIGHT=0078D7

# The screen geometry of a window named by its title, as DX DY DW DH.
dialog_geometry() {
  W=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
  [ -n "$W" ] || fail "no window \"$1\""
  DX=$(xdotool getwindowgeometry --shell "$W" | sed -n 's/^X=//p')
  DY=$(xdotool getwindowgeometry --shell "$W" | sed -n 's/^Y=//p')
  DW=$(xdotool getwindowgeometry --shell "$W" | sed -n 's/^WIDTH=//p')
  DH=$(xdotool getwindowgeometry --shell "$W" | sed -n 's/^HEIGHT=//p')
}

# The box of the highlight colour inside the dialog, as BW BH BX BY (screen).
highlight_box() {
  box=$(convert "$WORK/shot.png" -crop "${DW}x${DH}+${DX}+${DY}" +repage -fill black +opaque "#$HIGHLIGHT" \
    -fill white -opaque "#$HIGHLIGHT" -format "%@" info: 2>/dev/null)
  BW=${box%%x*}
  rest=${box#*x}
  BH=${rest%%+*}
  rest=${rest#*+}
  BX=$((DX + ${rest%%+*}))
  BY=$((DY + ${rest#*+}))
}

# Rows of the band BX..BX+BW (less its edges) from y for h pixels that hold
# text, anything but the list's white: the number of separate runs of such
# rows (the lines drawn).
text_lines() {
  lines=0 inside=0 y=$1
  while [ "$y" -lt $(($1 + $2)) ]; do
    ink=$(count_other $((BX + 4)) "$y" $((BW - 8)) 1 FFFFFF)
    if [ "${ink:-0}" -gt 2 ]; then
      [ "$inside" -eq 0 ] && lines=$((lines + 1))
      inside=1
    else
      inside=0
    fi
    y=$((y + 1))
  done
  echo "$lines"
}

# Waits for the dialog named by its title, takes a screenshot and finds its
# selected line: a band of the highlight colour at least MINWIDTH wide and
# one line high, with text drawn over it: selected_line TITLE MINWIDTH.
selected_line() {
  wait_for 100 "no $1 dialog" window_named "^$1\$"
  sleep 0.8
  shoot
  dialog_geometry "^$1\$"
  highlight_box
  echo "$1 at ${DW}x${DH}+$DX+$DY; its selected line ${BW}x${BH} at $BX,$BY"
  [ "${BW:-0}" -gt "$2" ] && [ "${BH:-0}" -ge 8 ] && [ "${BH:-0}" -le 30 ] ||
    fail "no selected line in $1 (${BW:-0}x${BH:-0})"
  TEXT=$(count_other "$BX" "$BY" "$BW" "$BH" "$HIGHLIGHT")
  [ "${TEXT:-0}" -gt 20 ] || fail "the selected line of $1 holds no text ($TEXT pixels)"
}

# The dialog's list holds BELOW lines under its selected first one, and the
# dialog is kept for the record: list_shows TITLE MINWIDTH BELOW WHAT.
list_shows() {
  selected_line "$1" "$2"
  LINES=$(text_lines $((BY + BH)) $((BH * 4)))
  [ "$LINES" -eq "$3" ] || fail "$1 shows $LINES lines below the first, not $3"
  passed "$1 lists $4, the first selected ($TEXT text pixels)"
  cp "$WORK/shot.png" "$WORK/$1.png"
}

start_xvfb
start_program
new_board

# ---- DRC, Configure... ------------------------------------------------------------------------------
focus_frame
xdotool mousemove $((X + 366)) $((Y + 9)) click 1
wait_for 150 "the DRC menu did not open" menu_shown $((X + 366))
xdotool key c
list_shows "Configure Design Rules" 100 1 "the board's two copper layers"

# ---- Edit Rules... ----------------------------------------------------------------------------------
# The focus starts on the first box: back from it are Cancel, OK, then "Edit Rules...".
xdotool key shift+Tab shift+Tab shift+Tab
sleep 0.2
xdotool key Return
list_shows "Edit DRC Rules" 150 2 "the three rules of a new board"
xdotool key Escape
wait_for 100 "Edit DRC Rules stayed after Escape" no_window_named "^Edit DRC Rules$"
W=$(xdotool search --name "^Configure Design Rules$" | head -n 1)
focus_window "$W"
sleep 0.3
xdotool key Escape
wait_for 100 "Configure Design Rules stayed after Escape" no_window_named "^Configure Design Rules$"
passed "Escape closed both dialogs"

# ---- Planes, Clearance... ---------------------------------------------------------------------------
focus_frame
xdotool mousemove $((X + 324)) $((Y + 9)) click 1
wait_for 150 "the Planes menu did not open" menu_shown $((X + 324))
xdotool mousemove $((X + 340)) $((Y + 32 + 10 * 19)) click 1
list_shows "Plane Clearances" 100 1 "the board's two copper layers"
xdotool key Escape
wait_for 100 "Plane Clearances stayed after Escape" no_window_named "^Plane Clearances$"
passed "Escape closed Plane Clearances"
cp "$WORK/Edit DRC Rules.png" "$WORK/shot.png"
finish_checks
