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
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

# The start line, printed once the program takes SIGTERM as a session's end:
# started FILE waits for it in the program's output (30 s on an idle machine,
# times PL3_WAIT_SCALE, 4 by default, for a busy one).
started() {
  n=0
  until grep -q "Pelmora 3 (" "$1"; do
    n=$((n + 1)); [ $n -gt $((75 * ${PL3_WAIT_SCALE:-4})) ] && { echo "FAIL: no start line"; cat "$1"; exit 1; }
    sleep 0.1
  done
}

WORK=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XPID=$!
PPID1=
cleanup() {
  if [ -s "$WORK/shot.png" ] && mkdir -p "$OUT" && cp "$WORK/shot.png" "$OUT/xvfb_program_check.png"; then
    echo "screenshot: $(cd "$OUT" && pwd)/xvfb_program_check.png"
  fi
  [ -n "$PPID1" ] && kill "$PPID1" 2>/dev/null
  kill "$XPID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
i=0
until [ -s "$WORK/display" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "FAIL: Xvfb did not start"; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$WORK/display")"
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 50 ] && { echo "FAIL: Xvfb did not answer"; exit 1; }
  sleep 0.1
done

mkdir -p "$WORK/config"
export XDG_CONFIG_HOME="$WORK/config" PL3_BACKEND=sdl SDL_VIDEODRIVER=x11
"$PL3" >"$WORK/first.out" 2>&1 &
PPID1=$!
i=0
asked=
again=1
# The first start finds no configuration file and says so in a box over the
# splash: its OK, clicked with the mouse where the splash lies beneath it.
answer_box_by_mouse() {
  box=$(xdotool search --name "^Error$" 2>/dev/null | head -n 1)
  [ -n "$box" ] || return 0
  asked=1
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B_/')"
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
  n=0
  while xdotool search --name "^Error$" >/dev/null 2>&1; do
    n=$((n + 1)); [ $n -gt 50 ] && { echo "FAIL: a click on the box's OK over the splash did not answer it"; exit 1; }
    sleep 0.1
  done
  echo "passed: the box stood over the splash and its OK took the click there"
  [ -s "$XDG_CONFIG_HOME/pelmora3/PL3.CFG" ] || { echo "FAIL: the first start wrote no PL3.CFG"; exit 1; }
  echo "passed: the first start wrote PL3.CFG at once"
}
until grep -q "Pelmora 3 (sdl)" "$WORK/first.out"; do
  [ -n "$asked" ] || answer_box_by_mouse
  i=$((i + 1)); [ $i -gt 300 ] && { echo "FAIL: the program did not start"; cat "$WORK/first.out"; exit 1; }
  # A private X server on a machine running several of them now and then
  # turns a program's first connection away: the program is started once more.
  if ! kill -0 "$PPID1" 2>/dev/null; then
    if [ $again -eq 1 ] && grep -q "no display could be opened" "$WORK/first.out"; then
      again=0
      echo "note: the X server turned the program away; starting it once more:"
      cat "$WORK/first.out" "$WORK/xvfb.log"
      sleep 0.5
      "$PL3" >"$WORK/first.out" 2>&1 &
      PPID1=$!
      continue
    fi
    echo "FAIL: the program ended at start"; cat "$WORK/first.out"; exit 1
  fi
  sleep 0.1
done
i=0
[ -n "$asked" ] || { echo "FAIL: the first start did not say it found no configuration file"; exit 1; }
echo "passed: the first start said it uses the default configuration"
WIN=
until [ -n "$WIN" ]; do
  WIN=$(xdotool search --name "^Pelmora 3$" 2>/dev/null | head -n 1)
  i=$((i + 1)); [ $i -gt 50 ] && { echo "FAIL: no frame window on the screen"; exit 1; }
  sleep 0.1
done
sleep 1.5  # the splash closes after a second
eval "$(xdotool getwindowgeometry --shell "$WIN")"
import -window root "$WORK/shot.png" 2>/dev/null
colours() {  # x y w h -> number of distinct colours in that part of the screen
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -unique-colors -format "%w" info: 2>/dev/null
}
# The menu bar holds text ("File" at the left, "Help" beside it), the status
# bar a plain face, the panes their captions and consoles.
[ "$(colours "$X" "$Y" 80 18)" -gt 2 ] || { echo "FAIL: no menu text at the frame's top"; exit 1; }
[ "$(colours "$X" $((Y + HEIGHT - 40)) "$WIDTH" 40)" -gt 2 ] || { echo "FAIL: nothing drawn along the bottom"; exit 1; }
[ "$(colours "$X" "$Y" "$WIDTH" "$HEIGHT")" -gt 6 ] || { echo "FAIL: the frame shows no panes"; exit 1; }
echo "passed: frame, menus, status bar and panes on the screen"

# A second start hands its project over and ends.
"$PL3" 'C:\nowhere\handed "over".p3p' >"$WORK/second.out" 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: the second start ended with $rc"; cat "$WORK/second.out"; exit 1; }
grep -q "Pelmora 3 (" "$WORK/second.out" && { echo "FAIL: the second start made a frame"; exit 1; }
echo "passed: the second start handed over and ended with 0"

# File, Exit: the menu bar's first item, then E&xit by its letter.
xdotool mousemove $((X + 15)) $((Y + 9)) click 1
sleep 0.5
import -window root "$WORK/shot.png" 2>/dev/null
xdotool key x
i=0
while kill -0 "$PPID1" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "FAIL: Exit did not end the program"; cat "$WORK/first.out"; exit 1; }
  sleep 0.1
done
wait "$PPID1"
rc=$?
PPID1=
[ $rc -eq 0 ] || { echo "FAIL: the program ended with $rc"; cat "$WORK/first.out"; exit 1; }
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
PPID1=$!
i=0
until xdotool search --name "^Pelmora 3$" >/dev/null 2>&1; do
  xdotool search --name "^Error$" >/dev/null 2>&1 && { echo "FAIL: the next start showed a box"; cat "$WORK/third.out"; exit 1; }
  i=$((i + 1)); [ $i -gt 300 ] && { echo "FAIL: the next start showed no frame"; cat "$WORK/third.out"; exit 1; }
  sleep 0.1
done
started "$WORK/third.out"
xdotool search --name "^Error$" >/dev/null 2>&1 && { echo "FAIL: the next start showed a box"; exit 1; }
kill -TERM "$PPID1"
wait "$PPID1"
rc=$?
PPID1=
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
PPID1=$!
answer_damaged_start_box() {  # title: waits for the box, checks its text is drawn, answers it
  i=0
  box=
  until [ -n "$box" ]; do
    box=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    i=$((i + 1)); [ $i -gt 300 ] && { echo "FAIL: no \"$1\" box at the damaged start"; cat "$WORK/fourth.out"; exit 1; }
    sleep 0.1
  done
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B_/')"
  import -window root "$WORK/shot.png" 2>/dev/null
  [ "$(colours "$B_X" "$B_Y" "$B_WIDTH" "$B_HEIGHT")" -gt 2 ] || { echo "FAIL: the \"$1\" box shows no text"; exit 1; }
  cp "$WORK/shot.png" "$WORK/$1_box.png"
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key Return
  i=0
  while xdotool search --name "^$1\$" >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && { echo "FAIL: Return did not answer the \"$1\" box"; exit 1; }
    sleep 0.1
  done
}
answer_damaged_start_box Grids
[ "$(cat "$CONFIG_DIR/DEFAULT.GRD.corrupt")" = "no grids here" ] ||
  { echo "FAIL: the damaged DEFAULT.GRD was not kept as DEFAULT.GRD.corrupt"; exit 1; }
answer_damaged_start_box Error
i=0
until xdotool search --name "^Pelmora 3$" >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 300 ] && { echo "FAIL: the damaged start showed no frame"; cat "$WORK/fourth.out"; exit 1; }
  sleep 0.1
done
started "$WORK/fourth.out"
kill -TERM "$PPID1"
wait "$PPID1"
rc=$?
PPID1=
[ $rc -eq 0 ] || { echo "FAIL: the damaged start ended with $rc after SIGTERM"; cat "$WORK/fourth.out"; exit 1; }
echo "passed: a damaged DEFAULT.GRD and PL3.CFG each gave their box, the grids were kept aside, the frame came"
