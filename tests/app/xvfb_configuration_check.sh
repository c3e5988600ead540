#!/bin/sh
# The Configuration sheet as a user meets it, on a private X server: File,
# Configuration... shows the sheet centred on the frame; on the Backups page
# 3 minutes typed and Apply show the 5 that is kept; on the Keyboard page the
# first command is selected and Ctrl+Shift+F11 pressed in the new key box
# shows its key text; on the Directories page a folder typed in the program's
# form ("C:\tmp\...") shows after Apply as one typed in the host's form
# ("/tmp/...") does, and so again when the sheet is opened anew; OK, then
# File, Exit. The saved registry holds 5 minutes and both folders in the
# program's form, and "accelerators.txt" the new binding. The sheet is
# checked by the pixels of screenshots.
#   usage: xvfb_configuration_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_configuration_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_configuration_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

start_xvfb
start_program
open_file_menu
xdotool key f
wait_for 100 "File, Configuration... showed no sheet" window_named "^Configuration$"
sleep 0.5
SHEET=$(xdotool search --name "^Configuration$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$SHEET" | sed 's/^/SHEET_/')"
echo "sheet ${SHEET_WIDTH}x${SHEET_HEIGHT} at $SHEET_X,$SHEET_Y; frame ${WIDTH}x${HEIGHT} at $X,$Y"
# Centred on the frame, to a pixel either way.
dx=$((2 * SHEET_X + SHEET_WIDTH - 2 * X - WIDTH))
dy=$((2 * SHEET_Y + SHEET_HEIGHT - 2 * Y - HEIGHT))
if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]; then passed "the sheet stands centred on the frame"
else failed "the sheet is off the frame's centre by $dx/2, $dy/2"; fi

# The pages lie 11 and 32 pixels into the sheet; a dialog unit is 1.5 pixels.
PX=$((SHEET_X + 11)) PY=$((SHEET_Y + 32))
at_x() { echo $((PX + $1 * 3 / 2)); }
at_y() { echo $((PY + $1 * 3 / 2)); }
# The tabs hold the focus: two to the right is Backups.
xdotool key Right Right
sleep 0.5
MX=$(at_x 100) MY=$(at_y 26)
xdotool mousemove $((MX + 30)) $((MY + 9)) click 1
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 20 3
sleep 0.3
shoot
typed=$(count_other "$MX" "$MY" 60 18 FFFFFF)
# Apply, below the pages at the right.
xdotool mousemove $((SHEET_X + SHEET_WIDTH - 48)) $((SHEET_Y + SHEET_HEIGHT - 21)) click 1
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/backups.png"
kept=$(count_other "$MX" "$MY" 60 18 FFFFFF)
convert "$WORK/shot.png" -crop "56x14+$((MX + 2))+$((MY + 2))" +repage "$WORK/five.png"
echo "the minutes box: $typed pixels of text as typed, $kept after Apply"
[ "${kept:-0}" -gt 0 ] && [ "$kept" != "$typed" ] && passed "Apply shows the kept minutes in place of the 3 typed" ||
  failed "the minutes box did not change after Apply ($typed, $kept pixels)"

# The Keyboard tab: the first command selected in the list, in the
# selection's colour; Ctrl+Shift+F11 in the new key box shows its text under
# "Current Shortcut Key".
xdotool mousemove $((SHEET_X + 297)) $((SHEET_Y + 22)) click 1
sleep 0.5
shoot
LX=$(at_x 8) LY=$(at_y 8)
selected=$(count_other "$LX" "$LY" 200 14 FFFFFF 000000)
[ "${selected:-0}" -gt 500 ] && passed "the first command is selected ($selected pixels)" ||
  failed "no selected command at the top of the list ($selected pixels)"
KX=$(at_x 164) KY=$(at_y 19)
before=$(count_other "$KX" "$KY" 150 14 F0F0F0)
xdotool mousemove $(($(at_x 164) + 40)) $(($(at_y 107) + 10)) click 1
sleep 0.2
xdotool keydown ctrl
sleep 0.2
xdotool keydown shift
sleep 0.2
shoot
xdotool key F11
sleep 0.2
xdotool keyup shift
xdotool keyup ctrl
sleep 0.5
shoot
after=$(count_other "$KX" "$KY" 150 14 F0F0F0)
echo "the current key text: $before pixels of text before, $after after"
[ "${after:-0}" -gt $((${before:-0} + 20)) ] && passed "the new key's text is shown" ||
  failed "no longer key text after Ctrl+Shift+F11 ($before, $after pixels)"
# The page's labels stay drawn while its texts change.
label=$(count_other "$KX" "$(at_y 7)" 150 14 F0F0F0)
[ "${label:-0}" -gt 30 ] && passed "\"Current Shortcut Key\" is still drawn ($label pixels)" ||
  failed "the label above the key text is gone ($label pixels)"
cp "$WORK/shot.png" "$WORK/keyboard.png"

# The Directories tab: the folders show as a person writes paths. Project
# gets the program's form, Libraries the host's; Tab leaves both without a
# caret. Each edit is 150 by 12 units, 20 units below the one above.
FOLDER=/tmp/pl3cfg/Boards
EX=$(at_x 80)
field_y() { at_y $((8 + 20 * $1)); }
crop_field() { convert "$WORK/shot.png" -crop "221x14+$((EX + 2))+$(($(field_y "$1") + 2))" +repage "$WORK/$2.png"; }
differing() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | sed 's/[^0-9].*//'; }
show_directories() {
  xdotool mousemove $((SHEET_X + 84)) $((SHEET_Y + 22)) click 1
  sleep 0.5
}
type_folder() {
  xdotool mousemove $((EX + 100)) $(($(field_y "$1") + 9)) click 1
  xdotool key End shift+Home
  xdotool type --delay 20 "$2"
}
# The Project field of the last screenshot shows what Libraries showed when
# typed in the host's form: project_shown_as_host WHEN.
project_shown_as_host() {
  crop_field 0 "project"
  n=$(differing project host)
  [ "$n" = 0 ] && passed "$1, the Project folder typed as C:\tmp\pl3cfg\Boards shows as $FOLDER" ||
    failed "$1, the Project folder does not show as $FOLDER ($n pixels differ)"
}
show_directories
type_folder 0 'C:\tmp\pl3cfg\Boards'
type_folder 1 "$FOLDER"
xdotool key Tab
sleep 0.3
shoot
crop_field 0 typed
crop_field 1 host
typed=$(differing typed host)
[ "${typed:-0}" -gt 20 ] && passed "the two forms typed look different ($typed pixels)" ||
  failed "the program's form and the host's typed look alike ($typed pixels)"
# Apply shows the stored folder back in the host's form.
xdotool mousemove $((SHEET_X + SHEET_WIDTH - 48)) $((SHEET_Y + SHEET_HEIGHT - 21)) click 1
sleep 0.5
shoot
cp "$WORK/shot.png" "$WORK/directories.png"
project_shown_as_host "after Apply"

# OK ends the sheet; opened again, it shows the folder in the host's form.
xdotool mousemove $((SHEET_X + SHEET_WIDTH - 210)) $((SHEET_Y + SHEET_HEIGHT - 21)) click 1
wait_for 100 "OK left the sheet open" no_window_named "^Configuration$"
sleep 0.5
open_file_menu
xdotool key f
wait_for 100 "File, Configuration... showed no sheet the second time" window_named "^Configuration$"
sleep 0.5
show_directories
shoot
project_shown_as_host "opened again"
xdotool mousemove $((SHEET_X + SHEET_WIDTH - 129)) $((SHEET_Y + SHEET_HEIGHT - 21)) click 1
wait_for 100 "Cancel left the sheet open" no_window_named "^Configuration$"
sleep 0.5
shoot
open_file_menu
xdotool key x
wait_for_exit
REGISTRY=$(find "$WORK/config" -name registry-user.xml | head -n 1)
KEYS=$(find "$WORK/config" -name accelerators.txt | head -n 1)
if [ -n "$REGISTRY" ] && grep -A1 'AutoBackupTime' "$REGISTRY" | grep -q '>5<\|"5"'; then
  passed "the registry keeps 5 minutes"
else
  failed "the registry does not keep 5 minutes: $(grep -A1 AutoBackupTime "$REGISTRY" 2>/dev/null)"
fi
if [ -n "$KEYS" ] && grep -q '=0x0011,0x0010,0x007a$' "$KEYS"; then
  passed "accelerators.txt binds $(grep '=0x0011,0x0010,0x007a$' "$KEYS" | cut -d= -f1) to Ctrl+Shift+F11"
else
  failed "no command bound to Ctrl+Shift+F11 in accelerators.txt"
fi
for value in ProjectPath LibraryPath; do
  if [ -n "$REGISTRY" ] && grep -q "name=\"$value\" type=\"REG_SZ\" data=\"C:\\\\tmp\\\\pl3cfg\\\\Boards\"" "$REGISTRY"; then
    passed "the registry keeps $value in the program's form"
  else
    failed "the registry's $value is not C:\tmp\pl3cfg\Boards: $(grep "\"$value\"" "$REGISTRY" 2>/dev/null)"
  fi
done
cp "$WORK/directories.png" "$WORK/shot.png"
finish_checks
