#!/bin/sh
# The program itself on a private X server: it starts with an empty
# configuration folder, says so in a box that stands over the splash and takes
# the mouse there (its OK clicked where the splash lies), writes PL3.CFG at
# once, and shows its frame with the "File" and "Help" menus, the status bar
# and the consoles; a second start given a project path hands it over and
# ends with 0; choosing Exit from the "File" menu ends the first with 0 after
# it wrote its placement; the next start asks nothing. The last screenshot is
# kept as xvfb_program_check.png in OUTPUT_DIR.
#   usage: xvfb_program_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_program_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_program_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

# The start line, printed once the program takes SIGTERM as a session's end:
# started FILE waits for it in the program's output (30 s on an idle machine,
# times PL3_WAIT_SCALE, 4 by default, for a busy one).
started() {
  within 75 grep -q "Pelmora 3 (" "$1" || { echo "FAIL: no start line"; cat "$1"; exit 1; }
}

# Distinct colours in a part of the last screenshot: colours X Y W H.
colours() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -unique-colors -format "%w" info: 2>/dev/null
}
# A box (B_X B_Y B_WIDTH B_HEIGHT) at its place, its text drawn (more than
# two colours) and standing still: box_drawn WINDOW.
box_drawn() {
  B_GEOMETRY=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
  eval "$(echo "$B_GEOMETRY" | sed 's/^/B_/')"
  shoot
  [ "$(colours "$B_X" "$B_Y" "$B_WIDTH" "$B_HEIGHT")" -gt 2 ] && region_still "$B_X" "$B_Y" "$B_WIDTH" "$B_HEIGHT"
}

start_xvfb
"$PL3" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
asked=
again=1
# The first start finds no configuration file and says so in a box over the
# splash: its OK, clicked with the mouse where the splash lies beneath it.
answer_box_by_mouse() {
  box=$(xdotool search --name "^Error$" 2>/dev/null | head -n 1)
  [ -n "$box" ] || return 0
  asked=1
  wait_for 100 "the box over the splash is not drawn" box_drawn "$box"
  splash=$(xdotool search --name "^About Pelmora 3$" 2>/dev/null | head -n 1)
  [ -n "$splash" ] || { echo "FAIL: the box came without the splash"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$splash" | sed 's/^/S_/')"
  # OK is the box's one button, centred 12 pixels above its foot.
  OKX=$((B_X + B_WIDTH / 2)) OKY=$((B_Y + B_HEIGHT - 22))
  [ "$OKX" -gt "$S_X" ] && [ "$OKX" -lt $((S_X + S_WIDTH)) ] && [ "$OKY" -gt "$S_Y" ] &&
    [ "$OKY" -lt $((S_Y + S_HEIGHT)) ] || { echo "FAIL: the box's OK ($OKX,$OKY) is not over the splash"; exit 1; }
  # The splash (white) takes no click; a click the splash took would leave the box standing.
  xdotool mousemove "$OKX" "$OKY"
  sleep 0.2
  xdotool click 1
  wait_for 50 "a click on the box's OK over the splash did not answer it" window_gone "^Error$"
  echo "passed: the box stood over the splash and its OK took the click there"
  [ -s "$XDG_CONFIG_HOME/pelmora3/PL3.CFG" ] || { echo "FAIL: the first start wrote no PL3.CFG"; exit 1; }
  echo "passed: the first start wrote PL3.CFG at once"
}
start_deadline=$(($(date +%s%N) + 300 * WAIT_SCALE * 100000000))
until grep -q "Pelmora 3 (sdl)" "$WORK/program.out"; do
  [ -n "$asked" ] || answer_box_by_mouse
  [ "$(date +%s%N)" -gt "$start_deadline" ] && fail "the program did not start"
  # A private X server on a machine running several of them now and then
  # turns a program's first connection away: the program is started once more.
  if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
    if [ $again -eq 1 ] && grep -q "no display could be opened" "$WORK/program.out"; then
      again=0
      echo "note: the X server turned the program away; starting it once more:"
      cat "$WORK/program.out" "$WORK/xvfb.log"
      sleep 0.5
      "$PL3" >"$WORK/program.out" 2>&1 &
      PROGRAM_PID=$!
      continue
    fi
    fail "the program ended at start"
  fi
  sleep 0.1
done
[ -n "$asked" ] || fail "the first start did not say it found no configuration file"
echo "passed: the first start said it uses the default configuration"
wait_for 100 "no frame window on the screen" frame_found
# The splash closes after a second; the frame then stands alone, drawn and
# still, and is judged on that screenshot.
frame_drawn() {
  no_window_named "^About Pelmora 3$" && frame_found || return 1
  shoot
  region_still "$X" "$Y" "$WIDTH" "$HEIGHT"
}
wait_for 100 "the splash stayed, or the frame kept changing" frame_drawn
# The menu bar holds text ("File" at the left, "Help" beside it), the status
# bar a plain face, the panes their captions and consoles.
[ "$(colours "$X" "$Y" 80 18)" -gt 2 ] || fail "no menu text at the frame's top"
[ "$(colours "$X" $((Y + HEIGHT - 40)) "$WIDTH" 40)" -gt 2 ] || fail "nothing drawn along the bottom"
[ "$(colours "$X" "$Y" "$WIDTH" "$HEIGHT")" -gt 6 ] || fail "the frame shows no panes"
echo "passed: frame, menus, status bar and panes on the screen"

# A second start hands its project over and ends.
"$PL3" 'C:\nowhere\handed "over".p3p' >"$WORK/second.out" 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: the second start ended with $rc"; cat "$WORK/second.out"; exit 1; }
grep -q "Pelmora 3 (" "$WORK/second.out" && { echo "FAIL: the second start made a frame"; exit 1; }
echo "passed: the second start handed over and ended with 0"

# File, Exit: the menu bar's first item, drawn open, then E&xit by its letter.
xdotool mousemove $((X + 15)) $((Y + 9)) click 1
wait_for 150 "the File menu did not open" menu_shown $((X + 15))
cp "$WORK/menu.png" "$WORK/shot.png"
xdotool key x
wait_for 100 "Exit did not end the program" program_ended
wait "$PROGRAM_PID"
rc=$?
PROGRAM_PID=
[ $rc -eq 0 ] || fail "the program ended with $rc"
[ -s "$XDG_CONFIG_HOME/pelmora3/PL3.CFG" ] || { echo "FAIL: no PL3.CFG written"; exit 1; }
grep -q "DefaultWindowPlacement" "$XDG_CONFIG_HOME/pelmora3/registry-user.xml" || { echo "FAIL: no placement written"; exit 1; }
echo "passed: File, Exit ended the program with 0, PL3.CFG and the placement written"
# The install folder is the one beside the program (the build's staged
# folder, or an installed one): what the program writes there never lands
# in the source tree.
INSTALL_FOLDER=$(cd "$(dirname "$PL3")/../share/pelmora3" 2>/dev/null && pwd)
[ -n "$INSTALL_FOLDER" ] && [ -d "$INSTALL_FOLDER/Auto Backups" ] ||
  { echo "FAIL: no \"Auto Backups\" in the install folder beside the program"; exit 1; }
stored=$(printf 'C:%s' "$INSTALL_FOLDER" | tr '/' '\\')
grep -qF "name=\"InstallPath\" type=\"REG_SZ\" data=\"$stored\"" "$XDG_CONFIG_HOME/pelmora3/registry-user.xml" ||
  { echo "FAIL: InstallPath is not $INSTALL_FOLDER:"; grep InstallPath "$XDG_CONFIG_HOME/pelmora3/registry-user.xml"; exit 1; }
echo "passed: the install folder is $INSTALL_FOLDER, beside the program"

# The next start reads its configuration: no box, the frame, and SIGTERM ends it.
"$PL3" >"$WORK/third.out" 2>&1 &
PROGRAM_PID=$!
frame_or_box() {
  xdotool search --name "^Error$" >/dev/null 2>&1 && { echo "FAIL: the next start showed a box"; cat "$WORK/third.out"; exit 1; }
  window_named "^Pelmora 3$"
}
within 300 frame_or_box || { echo "FAIL: the next start showed no frame"; cat "$WORK/third.out"; exit 1; }
started "$WORK/third.out"
xdotool search --name "^Error$" >/dev/null 2>&1 && { echo "FAIL: the next start showed a box"; exit 1; }
kill -TERM "$PROGRAM_PID"
wait "$PROGRAM_PID"
rc=$?
PROGRAM_PID=
[ $rc -eq 0 ] || { echo "FAIL: the next start ended with $rc after SIGTERM"; cat "$WORK/third.out"; exit 1; }
echo "passed: the next start asked nothing"

# A start over a DEFAULT.GRD that is no grid file and a cut PL3.CFG: the
# "Grids" box (the file, why, and the name it is kept under) comes first,
# then the configuration's "Error" box; each is answered with Return, the
# frame comes with the built-in values, and the user's bytes are kept aside.
CONFIG_DIR="$XDG_CONFIG_HOME/pelmora3"
[ -s "$CONFIG_DIR/DEFAULT.GRD" ] || { echo "FAIL: the earlier starts wrote no DEFAULT.GRD"; exit 1; }
printf 'no grids here' >"$CONFIG_DIR/DEFAULT.GRD"
head -c 30 "$CONFIG_DIR/PL3.CFG" >"$WORK/cut.cfg" && mv "$WORK/cut.cfg" "$CONFIG_DIR/PL3.CFG"
"$PL3" >"$WORK/fourth.out" 2>&1 &
PROGRAM_PID=$!
answer_damaged_start_box() {  # title: waits for the box, checks its text is drawn, answers it
  within 300 window_named "^$1\$" || { echo "FAIL: no \"$1\" box at the damaged start"; cat "$WORK/fourth.out"; exit 1; }
  box=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
  within 100 box_drawn "$box" || { echo "FAIL: the \"$1\" box shows no text"; exit 1; }
  cp "$WORK/shot.png" "$WORK/$1_box.png"
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key Return
  within 50 window_gone "^$1\$" || { echo "FAIL: Return did not answer the \"$1\" box"; exit 1; }
}
answer_damaged_start_box Grids
[ "$(cat "$CONFIG_DIR/DEFAULT.GRD.corrupt")" = "no grids here" ] ||
  { echo "FAIL: the damaged DEFAULT.GRD was not kept as DEFAULT.GRD.corrupt"; exit 1; }
answer_damaged_start_box Error
within 300 window_named "^Pelmora 3$" || { echo "FAIL: the damaged start showed no frame"; cat "$WORK/fourth.out"; exit 1; }
started "$WORK/fourth.out"
kill -TERM "$PROGRAM_PID"
wait "$PROGRAM_PID"
rc=$?
PROGRAM_PID=
[ $rc -eq 0 ] || { echo "FAIL: the damaged start ended with $rc after SIGTERM"; cat "$WORK/fourth.out"; exit 1; }
echo "passed: a damaged DEFAULT.GRD and PL3.CFG each gave their box, the grids were kept aside, the frame came"
