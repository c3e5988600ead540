# Shared steps of the tests that drive the program on a private X server;
# sourced by them after they set PL3, PROJECTGEN, OUT and SHOT (the name of
# the screenshot kept in OUT). Every wait has a time limit; only the
# processes started here are ended.

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

# No call of an X tool may hang a check: a tool that gets no answer from the
# server (or waits on a window that went) is ended after a minute and fails.
xdotool() { timeout 60 xdotool "$@"; }
import() { timeout 60 import "$@"; }

WORK=$(mktemp -d)
PROGRAM_PID=
XVFB_PID=
cleanup() {
  # A fail inside a poll (whose output goes nowhere) still says why it stopped.
  rc=$?
  [ "$rc" -ne 0 ] && [ -s "$WORK/failed" ] && echo "the check stopped: $(cat "$WORK/failed")"
  if [ -s "$WORK/shot.png" ] && mkdir -p "$OUT" && cp "$WORK/shot.png" "$OUT/$SHOT"; then
    echo "screenshot: $(cd "$OUT" && pwd)/$SHOT"
  fi
  # A check that holds the program still (SIGSTOP) lets it go on to end.
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null && kill -CONT "$PROGRAM_PID" 2>/dev/null
  [ -n "${BELL_WATCHER:-}" ] && kill "$BELL_WATCHER" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "$*" >"$WORK/failed"
  [ -s "$WORK/program.out" ] && cat "$WORK/program.out"
  if grep -q "no display could be opened" "$WORK/program.out" 2>/dev/null; then
    echo "The X server's log:"
    cat "$WORK/xvfb.log"
  fi
  exit 1
}

# Checks that go on after a failure report "passed:" or "FAILED:" each;
# finish_checks ends the test, failed when any failed.
FAILURES=0
passed() { printf 'passed: %s\n' "$*"; }
failed() {
  printf 'FAILED: %s\n' "$*"
  FAILURES=$((FAILURES + 1))
}
finish_checks() {
  [ "$FAILURES" -eq 0 ] || { echo "$FAILURES checks failed"; exit 1; }
  echo "every check passed"
}
# Every wait's limit is what an idle machine needs, times WAIT_SCALE
# (PL3_WAIT_SCALE, 4 by default): a machine kept busy by other work is slower
# by as much, and a wait ends as soon as what it waits for is there, so only a
# check that fails waits longer.
WAIT_SCALE=${PL3_WAIT_SCALE:-4}
# Tries a condition until it holds or TENTHS of a second (times WAIT_SCALE)
# have passed (a try that takes a screenshot takes a while, so a slow machine
# tries less often): within TENTHS COMMAND...
within() {
  deadline=$(($(date +%s%N) + $1 * WAIT_SCALE * 100000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}

# Waits until a command succeeds: wait_for TENTHS DESCRIPTION COMMAND...
wait_for() {
  limit=$1 what=$2
  shift 2
  poll_for "$limit" "$@" || fail "$what"
}
# poll_for TENTHS COMMAND...: 0 once COMMAND succeeds, 1 when the time is up:
# TENTHS of a second times WAIT_SCALE, and at least TENTHS tries (a try that
# takes a screenshot can take longer than a tenth).
poll_for() {
  limit=$1
  shift
  n=0
  poll_deadline=$(($(date +%s%N) + limit * WAIT_SCALE * 100000000))
  until "$@" >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -gt "$limit" ] && [ "$(date +%s%N)" -gt "$poll_deadline" ] && return 1
    sleep 0.1
  done
  return 0
}

# The release program RELEASE (with the projectgen of its build) in place of
# PL3 and PROJECTGEN when it is newer, or when PL3 was not built.
use_newer_release() {
  release_dir=$(dirname "${RELEASE:-.}")/..
  if [ -n "${RELEASE:-}" ] && [ -x "$RELEASE" ] && { [ ! -x "$PL3" ] || [ "$RELEASE" -nt "$PL3" ]; } &&
    [ -x "$release_dir/tools/projectgen/pl3_projectgen" ]; then
    PL3=$RELEASE
    PROJECTGEN=$release_dir/tools/projectgen/pl3_projectgen
  fi
}

# The screen is 1024 by 768 unless XVFB_SCREEN names another ("1600x1200x24").
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for 100 "Xvfb did not start" test -s "$WORK/display"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  wait_for 50 "Xvfb did not answer" xdotool getmouselocation
  mkdir -p "$WORK/config"
  export XDG_CONFIG_HOME="$WORK/config" PL3_BACKEND=sdl SDL_VIDEODRIVER=x11
}

window_named() { xdotool search --name "$1" 2>/dev/null | head -n 1 | grep -q .; }
# The window holding the keyboard is named so: typing may start. Keys sent
# before the focus moves to a new dialog go to the window that had it.
window_focused() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q -- "$1"; }
# focus_window ID: gives the window the keyboard and waits until it holds
# it: the server moves the focus a while after it is asked (long on a busy
# machine), and keys sent before then go to the window that had it. Asks
# again at every try (a window shown late may refuse the first ask). Returns
# 1 when the time is up, and the keys then sent make their check fail. It has
# a loop and names of its own: it is called from inside other waits.
focus_window() {
  focus_deadline=$(($(date +%s%N) + 30 * WAIT_SCALE * 100000000))
  until xdotool windowfocus "$1" 2>/dev/null && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    if [ "$(date +%s%N)" -gt "$focus_deadline" ]; then
      echo "note: window $1 did not take the keyboard"
      return 1
    fi
    sleep 0.1
  done
}
no_window_named() { ! window_named "$1"; }
# The frame's window (FRAME) and its place and size (X, Y, WIDTH, HEIGHT).
# A search that meets a window going away (a box or the splash closing)
# fails, and is made again.
frame_found() {
  FRAME=$(xdotool search --name "^Pelmora 3$" 2>/dev/null | head -n 1)
  [ -n "$FRAME" ] || return 1
  FRAME_GEOMETRY=$(xdotool getwindowgeometry --shell "$FRAME" 2>/dev/null) || return 1
  eval "$FRAME_GEOMETRY"
  [ -n "${WIDTH:-}" ]
}

# A first start finds no configuration file and says so in a box captioned
# "Error", whose OK takes Enter.
# ON_FIRST_START_BOX names a function called with the box's window before
# the box is answered.
answer_first_start_box() {
  box=$(xdotool search --name "^Error$" 2>/dev/null | head -n 1)
  [ -n "$box" ] || return 0
  "${ON_FIRST_START_BOX:-:}" "$box"
  answer_box "$box" Return || echo "note: the first start's box stayed after Return"
}
# The window of that id is no longer on the screen: window_id_gone ID.
window_id_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
# A message box (window BOX) answered with KEYS once it holds the keyboard
# and is painted, and waited for to go: a key sent before the box's own loop
# runs goes to no one, and the box stays (on a loaded machine a box shown
# before the program's loop takes a while). A box still there at the limit
# lost its keys and gets them once more. answer_box BOX KEYS...
answer_box() {
  answered=$1
  shift
  for try in 1 2; do
    focus_window "$answered"
    within 100 answer_painted || echo "note: the box $answered was not seen painted"
    xdotool key "$@"
    within 100 window_id_gone "$answered" && return 0
    echo "note: the box $answered stayed after its keys ($*)"
  done
  return 1
}
# The box answered is painted, or gone already (nothing left to wait for).
answer_painted() {
  xdotool getwindowgeometry "$answered" >/dev/null 2>&1 || return 0
  box_face_painted "$answered" 100
}

# Starts the program and waits for its frame; sets X, Y, WIDTH, HEIGHT.
# A private X server on a machine running several of them now and then turns
# a program's first connection away; the program then says no display could
# be opened, and it is started once more.
start_program() {
  "$PL3" "$@" >"$WORK/program.out" 2>&1 &
  PROGRAM_PID=$!
  n=0
  again=1
  until grep -q "Pelmora 3 (sdl)" "$WORK/program.out"; do
    answer_first_start_box
    n=$((n + 1))
    [ $n -gt 300 ] && fail "the program did not start"
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      if [ $again -eq 1 ] && grep -q "no display could be opened" "$WORK/program.out"; then
        again=0
        echo "note: the X server turned the program away; starting it once more:"
        cat "$WORK/program.out"
        sleep 0.5
        "$PL3" "$@" >"$WORK/program.out" 2>&1 &
        PROGRAM_PID=$!
        continue
      fi
      fail "the program ended at start"
    fi
    sleep 0.1
  done
  wait_for 100 "no frame window on the screen" frame_found
  # The splash stands over the frame for a second; it takes clicks meant for the frame.
  sleep 0.5
  wait_for 100 "the splash stayed" no_window_named "^About Pelmora 3$"
  answer_recovery_box
  sleep 0.3
}

# A start after a session that ended with unsaved changes asks "Recover the
# unsaved changes of ...?" in a box captioned "Pelmora3" before its message
# loop runs, so the box stands by the time the splash has gone; it holds
# every click meant for the frame. A check that asks for the recovery starts
# the program itself; start_program answers No.
answer_recovery_box() {
  window_named "^Pelmora3$" || return 0
  box=$(xdotool search --name "^Pelmora3$" 2>/dev/null | head -n 1)
  echo "note: the start offered to recover an earlier session's changes; answered No"
  answer_box "$box" n
  wait_for 300 "the recovery question stayed after No" window_gone "^Pelmora3$"
}

# Waits for the program to end by itself and checks that it ended with 0.
program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
wait_for_exit() {
  wait_for 150 "the program did not end" program_ended
  wait "$PROGRAM_PID"
  rc=$?
  PROGRAM_PID=
  [ $rc -eq 0 ] || fail "the program ended with $rc"
}

# File, Exit with a document window maximised: the program ends with 0.
exit_program() {
  open_file_menu document
  xdotool key x
  wait_for_exit
  echo "passed: Exit after saving ended the program with 0"
}

# File, Exit with documents open, each "Save changes" question answered
# with No (Tab from Yes): the program ends with 0.
exit_without_saving() {
  open_file_menu document
  xdotool key x
  tries=0
  until program_ended; do
    box=$(xdotool search --name "^Pelmora3$" 2>/dev/null | head -n 1)
    if [ -n "$box" ]; then
      focus_window "$box"
      xdotool key Tab Return
      # The next question, if any, comes once this box has gone.
      within 50 window_id_gone "$box"
    fi
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the program did not end after File, Exit"
    sleep 0.1
  done
  wait_for_exit
}

# A new start, and File, &1 (the newest recently-used entry) opening it again;
# the mouse then leaves the view (find_view sets its place).
reopen_newest() {
  start_program
  open_last_recent
}
# File and the recently-used entry just above "Exit" (the only one, or the
# oldest), with "document" when a document window is maximised.
open_last_recent() {
  open_file_menu "${1:-}"
  xdotool key Up Up Return
  wait_for 100 "the recently-used entry opened no board window" view_shown
  find_view
  mouse_off_view
}

# Opens the frame's "File" menu (the menu bar's first item; a document
# window maximised puts its system menu before it).
open_file_menu() {
  if [ "${1:-}" = document ]; then
    at=$((X + 33))
  else
    at=$((X + 15))
  fi
  # A click that lands while a closing dialog still holds the input is lost
  # on a loaded machine: the menu gets a second click before the check fails.
  for try in 1 2; do
    xdotool mousemove "$at" $((Y + 9)) click 1
    poll_for 100 menu_shown "$at" && return 0
    xdotool key Escape
  done
  fail "the File menu did not open"
}

# The board of pl3_projectgen's "drc" item (net GND 7.5 thou under net SIG's
# track) written to "$WORK/Rules.p3p" and opened through the explorer; sets
# PROJECT, the fault's screen place FX, FY and LABEL, the area below and right
# of it where a marker's label is drawn. Needs PROJECTGEN.
open_drc_board() {
  PROJECT="$WORK/Rules.p3p"
  "$PROJECTGEN" drc "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
  set -- $(grep '^view ' "$WORK/layout")
  ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
  set -- $(grep '^fault ' "$WORK/layout")
  FAULTX=${2:-} FAULTY=${3:-}
  [ -n "$ZOOM" ] && [ -n "$FAULTY" ] || fail "the test project does not hold the view and the fault expected"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
  FX=$(($FAULTX / ZOOM - ORIGINX + VX))
  FY=$(($FAULTY / ZOOM - ORIGINY + VY))
  LABEL="140x100+$FX+$FY"
  echo "view ${VW}x${VH} at $VX,$VY; the fault at $FX,$FY"
}
# Shoots the screen: 0 when more than 40 pixels of LABEL differ from
# "$WORK/before.png" (the number in CHANGED).
marker_drawn() {
  shoot
  CHANGED=$(convert "$WORK/before.png" "$WORK/shot.png" -crop "$LABEL" +repage -compose difference -composite \
    -threshold 0 -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${CHANGED:-0}" -gt 40 ]
}
# Passed when a marker is drawn beside the fault within 10 seconds.
check_marker_drawn() {
  if within 100 marker_drawn; then
    passed "a marker is drawn beside the fault ($CHANGED new pixels)"
  else
    failed "nothing new drawn beside the fault (${CHANGED:-?} pixels)"
  fi
}
# "DRC", "Perform Full DRC" of a board window, its progress dialog waited for
# until its report lists lines and the dialog stands still (the run over,
# waiting for Close: Enter before then would stop the run), then closed with
# Enter; the keys go back to the frame. The menu's title is at X+366, or at
# the x given (the menu bar holds more menus while something is selected).
perform_full_drc() {
  drc_title=${1:-$((X + 366))}
  focus_frame
  xdotool mousemove "$drc_title" $((Y + 9)) click 1
  wait_for 150 "the DRC menu did not open" menu_shown "$drc_title"
  xdotool key f
  wait_for 100 "\"Perform Full DRC\" opened no progress dialog" window_named "^Design rule check progress$"
  DRC_DIALOG=$(xdotool search --name "^Design rule check progress$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$DRC_DIALOG" | sed 's/^/DRC_/')"
  drc_reported() {
    shoot
    [ "$(count_other $((DRC_X + 16)) $((DRC_Y + 110)) $((DRC_WIDTH - 40)) 120 FFFFFF F0F0F0)" -gt 300 ]
  }
  wait_for 100 "the progress dialog's report list stayed empty" drc_reported
  convert "$WORK/shot.png" -crop "${DRC_WIDTH}x${DRC_HEIGHT}+$DRC_X+$DRC_Y" +repage "$WORK/drc0.png"
  drc_still() {
    sleep 0.3  # the span over which the dialog must stand still
    shoot
    convert "$WORK/shot.png" -crop "${DRC_WIDTH}x${DRC_HEIGHT}+$DRC_X+$DRC_Y" +repage "$WORK/drc1.png"
    moved=$(compare -metric AE "$WORK/drc0.png" "$WORK/drc1.png" null: 2>&1)
    cp "$WORK/drc1.png" "$WORK/drc0.png"
    [ "${moved%% *}" = 0 ]
  }
  wait_for 100 "the progress dialog kept changing" drc_still
  focus_window "$DRC_DIALOG"
  xdotool key Return
  wait_for 100 "the DRC's dialog stayed after Close" window_gone "^Design rule check progress$"
  focus_frame
}
# A click at x y in the view that picks what stands there, waited for by
# TAKEN (a command that succeeds once it is in hand). Where more than one
# item stands, the click opens a menu of them at the mouse, whose first line
# is chosen: pick_at_until X Y TAKEN...
pick_at_until() {
  pick_x=$1 pick_y=$2
  shift 2
  # A hand's pace: the mouse arrives, nudged, and the cross-hair says the view saw it.
  xdotool mousemove "$pick_x" "$pick_y"
  sleep 0.2
  xdotool mousemove $((pick_x + 1)) $((pick_y + 1))
  sleep 0.1
  xdotool mousemove "$pick_x" "$pick_y"
  wait_for 50 "the view drew no cross-hair at the mouse at $pick_x,$pick_y" crosshair_near "$pick_x" "$pick_y"
  xdotool click 1
  pick_menu_or_taken() {
    "$@" && return 0
    shoot
    [ "$(count_colour $((pick_x + 6)) $((pick_y + 4)) 80 30 F0F0F0)" -gt 1200 ] || return 1
    xdotool mousemove $((pick_x + 40)) $((pick_y + 12))
    sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
    xdotool click 1
    return 1
  }
  within 50 pick_menu_or_taken "$@" || within 50 "$@"
}
# Opens the frame's Tools menu of a board window by a click on its title.
open_tools_menu() {
  TOOLS=$((X + 224))
  focus_frame
  xdotool mousemove "$TOOLS" $((Y + 9)) click 1
  if within 150 menu_shown "$TOOLS"; then
    passed "the Tools menu opens"
  else
    failed "the Tools menu did not open"
  fi
}
# "Tools", "Check Route" (the first entry of its letter) and a click at X Y.
check_route_at() {
  open_tools_menu
  xdotool key t
  sleep 0.3  # a person's pace between the two keys
  xdotool key Return
  wait_for 50 "the Tools menu stayed after Return" menu_gone "$TOOLS"
  xdotool mousemove "$1" "$2"
  within 50 crosshair_near "$1" "$2" || echo "note: no cross-hair seen at $1,$2 before the click"
  xdotool click 1
}
menu_gone() { ! menu_shown "$1"; }
# File, Save of the open board, waited for, then its log lines read back by
# pl3_projectgen into "$WORK/log" and shown. Needs PROJECT and PROJECTGEN.
save_and_read_log() {
  save_open_board
  "$PROJECTGEN" loglines "$PROJECT" Main >"$WORK/log" || fail "the saved board's log could not be read"
  cat "$WORK/log"
}

# A board window's Nets, Net Editing, and the item DOWNS steps below its
# first ("Enabled"): net_editing_item DOWNS.
net_editing_item() {
  NETS=$((X + 403))
  focus_frame
  xdotool mousemove "$NETS" $((Y + 9)) click 1
  wait_for 150 "the Nets menu did not open" menu_shown "$NETS"
  xdotool key e
  sleep 0.4  # a person's pace: the submenu opens, then its keys
  n=0
  while [ "$n" -lt "$1" ]; do
    xdotool key Down
    n=$((n + 1))
  done
  xdotool key Return
  wait_for 50 "the Nets menu stayed after Return" menu_gone "$NETS"
}

# A drop-down menu stands below the menu bar item at x: a block of the menu's
# face colour where the panes and the board view show none. A busy program
# (a debug build on a loaded machine) takes its time; the test waits for it.
menu_shown() {
  import -window root "$WORK/menu.png" 2>/dev/null
  face=$(convert "$WORK/menu.png" -crop "80x100+$(($1 + 6))+$((Y + 26))" +repage -fill black +opaque "#F0F0F0" \
    -fill white -opaque "#F0F0F0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ "${face:-0}" -gt 4000 ]
}

# XVFB_SHOTS names a folder that keeps every screenshot, numbered, for a look.
SHOTS=0
shoot() {
  import -window root "$WORK/shot.png" 2>/dev/null
  SHOTS=$((SHOTS + 1))
  [ -n "${XVFB_SHOTS:-}" ] && mkdir -p "$XVFB_SHOTS" && cp "$WORK/shot.png" "$XVFB_SHOTS/shot$SHOTS.png"
  return 0
}

# The board view: the black background inside the frame (black pixels
# white, the rest black, thinned by 4 pixels so that text strokes go, then
# the bounding box of its large parts grown back), as VX VY VW VH in screen
# pixels. A window just opened takes its time to paint on a busy machine:
# the view is waited for.
find_view() {
  poll_for 100 view_shown
  view_found || fail "no board view on the screen ($geometry)"
}
# The same, 1 when no view is on the screen (yet): a poll's condition.
view_found() {
  shoot
  # Black regions of at least 100 x 100 pixels (after the thinning): the
  # Workspace pane's empty preview, black too, is lower than that.
  geometry=$(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -fill red -opaque black \
    -fill black +opaque red -fill white -opaque red -morphology Erode Square:4 \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /255,255,255|gray\(255\)|white/ {
           split($2, g, /[x+]/); w = g[1]; h = g[2]; x = g[3]; y = g[4]
           if (w < 100 || h < 100) next
           if (!n++) { l = x; t = y; r = x + w; b = y + h; next }
           if (x < l) l = x; if (y < t) t = y; if (x + w > r) r = x + w; if (y + h > b) b = y + h
         }
         END { if (n) printf "%dx%d+%d+%d\n", r - l, b - t, l, t }')
  VW=$((${geometry%%x*} + 8))
  rest=${geometry#*x}
  VH=$((${rest%%+*} + 8))
  rest=${rest#*+}
  VX=$((X + ${rest%%+*} - 4))
  VY=$((Y + ${rest#*+} - 4))
  [ "${VW:-0}" -gt 100 ] && [ "${VH:-0}" -gt 100 ]
}

# A search can miss a window while others are made: gone means three misses.
# (Its own counter: poll_for's "n" counts the tries of a wait around it.)
window_gone() {
  for miss in 1 2 3; do window_named "$1" && return 1; sleep 0.1; done
  return 0
}
explorer_gone() { window_gone "^Exploring "; }
view_shown() { (view_found) >/dev/null 2>&1; }

# File, Open General...: the project's path in the open dialog shows the
# project in the explorer; "document" where a maximised document's menu bar
# stands: open_explorer PROJECT [document].
open_explorer() {
  open_file_menu "${2:-}"
  xdotool key g
  wait_for 50 "no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no explorer" window_named "^Exploring "
}

# The explorer's list holds the focus: the first item selected, Enter opens
# it (the board's window opening and painting after is the caller's to wait
# for).
choose_first_explorer_item() {
  EXPLORER=$(xdotool search --name "^Exploring " 2>/dev/null | head -n 1)
  if [ -n "$EXPLORER" ] && focus_window "$EXPLORER" && within 100 explorer_ready; then
    xdotool key Down
    within 50 explorer_row_selected || echo "note: Down drew no selected row in the explorer"
  else
    echo "note: the explorer's list was not seen ready for keys"
    xdotool key Down
    sleep 0.5  # the list's selection follows Down before Return
  fi
  xdotool key Return
}

# File, Open General... and Enter on the explorer's first item: the project's
# board in a board window; sets the view.
open_through_explorer() {
  open_explorer "$1" "${2:-}"
  open_first_explorer_item
}
open_first_explorer_item() {
  choose_first_explorer_item
  wait_for 100 "the explorer stayed" explorer_gone
  # The board's window takes a moment to open and paint after the explorer goes.
  wait_for 100 "no board window after the explorer" view_shown
  find_view
  shoot
  within 50 view_still || echo "note: the opened board's view did not stand still"
}

# Pixels of one colour (RRGGBB) in a part of the last screenshot: x y w h colour.
count_colour() {
  # The other pixels first take a colour that is not the one counted (red for
  # black), so that black can be counted too.
  count_other=black
  [ "$5" = 000000 ] && count_other=red
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fill "$count_other" +opaque "#$5" -fill white -opaque "#$5" \
    -fill black +opaque white -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The width in pixels of the tabs on the document tab bar (the row just
# above the view found last) in the last screenshot: its dark captions and
# borders, trimmed. A caption that grows or shrinks changes it.
tab_bar_width() {
  convert "$WORK/shot.png" -crop "${VW}x14+${VX}+$((VY - 15))" +repage -colorspace Gray -threshold 50% -negate \
    -trim -format "%w" info: 2>/dev/null
}

# The rightmost column holding ink (pixels darker than mid-grey) in a part of
# the last screenshot, from the part's left; 0 when the part holds none:
# last_ink_column x y w h.
last_ink_column() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -threshold 50% -negate -trim \
    -format "%[fx:page.x + w]" info: 2>/dev/null
}

# The geometry of the window named by a title, as WX WY WW WH.
window_box() {
  w=$(xdotool search --name "$1" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$w" | sed 's/^/W/')"
  WW=$WWIDTH WH=$WHEIGHT
}
# Keys into the window named by a title, each given a person's time to act.
keys_in() {
  w=$(xdotool search --name "$1" | head -n 1)
  shift
  focus_window "$w"
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.3
  done
}
# The rows of a layer list ("Select Layer") in the window box WX WY WW WH of
# the last screenshot: the top copper's colour stroke (red) gives its row and
# the colour column; the columns before and after it are four thirds as wide
# (the header's 0.2 against 0.15 of the list): "Name", "Colour", "Type",
# "Next". Sets SY (the stroke's top), ROW (the row's top; a row is 16 pixels
# high), COLUMN (the Name and Next columns' width) and NAMEX and NEXTX (their
# left edges); 1 when no stroke is drawn.
top_copper_row() {
  stroke=$(convert "$WORK/shot.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage \
    -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" -trim -format "%w %X %Y" info: 2>/dev/null)
  set -- $stroke 0 0 0
  [ "$1" -gt 20 ] || return 1
  # The stroke's round ends reach a pixel past its column's edges less 2.
  colour=$(($1 + 2))
  COLUMN=$(((colour * 4 + 1) / 3))
  sx=$((WX + ${2#+})) SY=$((WY + ${3#+}))
  ROW=$((SY - 5))
  NAMEX=$((sx - COLUMN + 1)) NEXTX=$((sx + colour + COLUMN + 1))
}
# The ink of a layer list's cell: layer_cell X ROW NAME (see cell_ink).
layer_cell() { cell_ink "$1" "$2" $((COLUMN - 3)) 14 "$3"; }

# A layer list's cell shows its name whole: its ink ends clear of the
# column's edge (a name cut there reaches it) and does not end in "..." (the
# last eight columns of ink stand taller than the dots' few rows):
# layer_cell_whole X ROW NAME. Sets CELL (what was found, for the message).
layer_cell_whole() {
  bg=$(pixel_colour "$1" "$2")
  cell="$WORK/$3-cell.png"
  convert "$WORK/shot.png" -crop "$((COLUMN - 3))x14+$1+$2" +repage -fuzz 25% -fill black -opaque "#$bg" \
    -fill white +opaque black "$cell" 2>/dev/null
  set -- $(convert "$cell" -trim -format "%w %h %X" info: 2>/dev/null) 0 0 0
  ink_end=$((${3#+} + $1))
  set -- "$ink_end" $(convert "$cell" -crop "8x14+$((ink_end - 8))+0" +repage -trim -format "%h" info: 2>/dev/null) 0
  CELL="ink ends $1 of $((COLUMN - 3)) pixels in, its last 8 columns $2 high"
  [ "$1" -gt 10 ] && [ "$1" -le $((COLUMN - 7)) ] && [ "$2" -gt 4 ]
}

# The text of a part of the last screenshot (x y w h) as ink: whatever
# differs from the part's top left pixel (its background), cut to its
# bounding box, in "$WORK/$5.png"; its size (WxH) printed.
cell_ink() {
  bg=$(pixel_colour "$1" "$2")
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -fuzz 25% -fill black -opaque "#$bg" \
    -fill white +opaque black -trim +repage "$WORK/$5.png" 2>/dev/null
  convert "$WORK/$5.png" -format "%wx%h" info: 2>/dev/null
}

# The colour (RRGGBB) of one pixel of the last screenshot: x y.
pixel_colour() {
  convert "$WORK/shot.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p' | head -n 1
}

# Pixels of a part of the last screenshot (x y w h) in none of the given
# colours (RRGGBB ...): what was drawn there over the background.
count_other() {
  part="$3x$4+$1+$2"
  shift 4
  set -- $(for c in "$@"; do printf ' -opaque #%s' "$c"; done)
  convert "$WORK/shot.png" -crop "$part" +repage -fill black "$@" -fill white +opaque black \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# White pixels of the view (cross-hair lines draw white on the black
# background) off the row and the column through screen point x y: lines
# left behind. A point off the view counts every white pixel.
stray_white() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black \
    -draw "rectangle 0,$(($2 - VY)) $VW,$(($2 - VY))" -draw "rectangle $(($1 - VX)),0 $(($1 - VX)),$VH" \
    -fill black +opaque white -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The commonest colour of the view but its black background and the white
# cross hairs, as "RRGGBB count" (the items drawn on the board).
view_colour() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black -opaque white \
    -format %c histogram:info:- 2>/dev/null | sort -rn |
    sed -n 's/^ *\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\2 \1/p' | grep -v '^000000 ' | head -n 1
}

# Moves to a point, nudges the mouse so that the view sees it arrive, and
# clicks: click_at X Y (a check may define its own). The pauses pace the
# hand as a person's is; what the click does is waited for by the caller.
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousemove $(($1 + 1)) $(($2 + 1))
  sleep 0.1
  xdotool mousemove "$1" "$2"
  sleep 0.25
  xdotool click 1
  sleep 0.35
}
# Moves in steps, as a hand does (the pauses pace it): glide X0 Y0 X1 Y1.
glide() {
  for k in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * k / 6)) $(($2 + ($4 - $2) * k / 6))
    sleep 0.08
  done
  sleep 0.3
}
# With "Select" armed: a rectangle dragged from X0 Y0 to X1 Y1, released,
# and the selection moved 30 pixels up and left and put down with a click.
# The program sets the mouse on the first item's point at the release, so
# the hand moves from there. The pauses pace the hand.
move_rectangle_selection() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  glide "$1" "$2" "$3" "$4"
  xdotool mouseup 1
  sleep 0.4
  set -- $(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  glide "$1" "$2" $(($1 - 30)) $(($2 - 30))
  xdotool click 1
  sleep 0.5
}
# No window manager runs on the private server: when a dialog goes nothing
# hands the keyboard back to the frame, as a window manager would. The test
# does it before it types into the frame.
focus_frame() {
  focus_window "$FRAME"
}

# Clicks a track's two ends with the track tool started, pressing KEY (an
# xdotool key name) before the second click when given, and ends the tool
# with Escape: click_track X1 Y1 X2 Y2 [KEY].
click_track() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.2
  xdotool mousemove "$3" "$4"
  sleep 0.2
  if [ -n "${5:-}" ]; then
    xdotool key "$5"
    sleep 0.3
  fi
  xdotool click 1
  sleep 0.3
  xdotool key Escape
  sleep 0.3
}

# The clicks snap to the grid: the row of the wire drawn nearest row y, the
# middle of the run of drawn pixels closest to it down the view's middle
# column (grid dots are single pixels), in the last screenshot.
wire_row() {
  convert "$WORK/shot.png" -crop "1x${VH}+$((VX + VW / 2))+${VY}" +repage -fill black -opaque white \
    -fill white +opaque black -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk -v want=$(($1 - VY)) -v top="$VY" '$NF ~ /255,255,255|gray\(255\)|white/ {
           split($2, g, /[x+]/); if (g[2] < 3) next
           mid = g[4] + int(g[2] / 2); d = mid > want ? mid - want : want - mid
           if (best == "" || d < best) { best = d; row = mid }
         }
         END { if (row != "") print top + row }'
}

# Insert (the sixth item of a maximised schematic's bar), Wire, and two
# clicks across the view: draw_schematic_wire X1 Y1 X2 Y2.
draw_schematic_wire() {
  focus_frame
  xdotool mousemove $((X + 212)) $((Y + 9)) click 1
  wait_for 150 "the Insert menu did not open" menu_shown $((X + 212))
  xdotool key w
  sleep 0.4
  click_track "$@"
}

# Opens the menu of the menu bar's item that stands AT pixels right of the
# frame's left edge and presses KEYS there: choose_from_menu AT NAME KEYS...
choose_from_menu() {
  at=$1 name=$2
  shift 2
  open_bar_menu "$at" "$name"
  xdotool key "$@"
  sleep 0.4
}

# Chooses an item of "Insert", the fifth item of a maximised board's menu
# bar, by its key ("t" Straight Track, "v" Via, "c" Circle, "r" Rectangle).
choose_insert() { choose_from_menu 182 Insert "$1"; }

# Draws a straight track through "Insert", "Straight Track" between two
# points of the view, and ends the tool.
draw_track() {
  choose_insert t
  click_track "$@"
  # The cursor's cross hairs leave the view with the mouse.
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}

# File, New, New Schematic: a schematic window; sets the view's place.
new_schematic() {
  new_from_file_menu s
  # The menus close and the new window is drawn: the frame stands still.
  within 100 frame_settled || echo "note: the new schematic was not seen drawn"
  find_view
}

# File, New, New Schematic P&ackage...: dialog 1034 "New Package" with the
# name DIL14, value 74HC04, designator U and three pins, then the description
# dialog when the settings show it; the package window opens.
new_package() {
  focus_frame
  new_from_file_menu a
  wait_for 50 "no \"New Package\" dialog" window_focused "^New Package$"
  xdotool type --delay 10 DIL14
  xdotool key Tab
  xdotool type --delay 10 74HC04
  xdotool key Tab
  xdotool type --delay 10 U
  xdotool key Tab
  xdotool type --delay 10 3
  mark_screen
  xdotool key Return
  wait_for 50 "the \"New Package\" dialog stayed" no_window_named "^New Package$"
  # What comes next is drawn and at rest: the description dialog when the
  # settings show it, else the package window.
  within 100 frame_settled || echo "note: the new package was not seen drawn"
  if window_named "^Create New Package$"; then
    mark_screen
    xdotool key Return
    wait_for 50 "the description dialog stayed" no_window_named "^Create New Package$"
    within 100 frame_settled || echo "note: the new package window was not seen drawn"
  fi
}

# File, New, New PCB: the dialog offers its layer count; Enter takes it, or
# the count given, typed over it; "document" where a maximised document's
# menu bar stands (its "File" further right): new_board [LAYERS [document]].
# Sets the view's place (find_view).
new_board() {
  open_file_menu "${2:-}"
  xdotool key n
  sleep 0.3
  xdotool key p
  wait_for 50 "no Create New PCB dialog" window_named "^Create New PCB$"
  if [ -n "${1:-}" ]; then
    # The count's field holds the keyboard, its text selected.
    wait_for 50 "the Create New PCB dialog took no keys" window_focused "^Create New PCB$"
    xdotool type "$1"
  fi
  xdotool key Return
  wait_for 50 "the Create New PCB dialog stayed" no_window_named "^Create New PCB$"
  # A busy machine draws the new window late: wait for its view, then measure it.
  poll_for 150 view_shown
  find_view
}

# File, New, New PCB: a board window, then a track across the middle of its
# view from FROM to TO eighths of its width, found drawn in the view; sets
# MIDY, and $colour to the track's colour: new_board_with_track FROM TO.
new_board_with_track() {
  new_board
  MIDY=$((VY + VH / 2))
  draw_track $((VX + VW * $1 / 8)) "$MIDY" $((VX + VW * $2 / 8)) "$MIDY"
  shoot
  set -- $(view_colour) 0
  colour=$1
  [ "${2:-0}" -gt 100 ] || fail "no track drawn in the view ($*)"
}
# The toolbars' menu over the empty document area, its last item "Windows",
# and in that the eighth pane, "Spice Console" (two up from the first).
show_spice_console() {
  choose_from_pane_menu $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) Up Up Return
  wait_for 50 "the Spice Console pane did not float" window_named "^Spice Console$"
  CONSOLE=$(xdotool search --name "^Spice Console$" | head -n 1)
}
# The program on a private server with a new board (File, New, New PCB)
# and a straight track across the middle of its view; sets MIDY.
start_with_board_track() {
  start_xvfb
  start_program
  new_board
  echo "passed: New PCB made a board window (view ${VW}x${VH} at $VX,$VY)"
  MIDY=$((VY + VH / 2))
  draw_track $((VX + VW / 4)) "$MIDY" $((VX + 3 * VW / 4)) "$MIDY"
}

# File, Save As: a new project named in the save dialog and the board's
# name in "Save PCB As": save_board_as PROJECT NAME.
save_board_as() {
  open_save_dialog
  name_project_and_board "$1" "$2"
}
open_save_dialog() {
  open_file_menu document
  xdotool key a
  wait_for 50 "no save dialog" window_named "^Save As$"
}
# The save dialog up, its name box empty or all selected.
name_project_and_board() {
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no name asked for the board" window_focused "^Save PCB As$"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_for 50 "the name dialog stayed" no_window_named "^Save PCB As$"
  # The project file is made before the board goes into it: wait until the
  # board reads back whole.
  wait_for 100 "no project written holding the board $2" board_reads_back "$1" "$2"
}
# Without the lister (a check given none), a project file that is there.
board_reads_back() {
  test -s "$1" || return 1
  [ -z "${PROJECTGEN:-}" ] || "$PROJECTGEN" layers "$1" "$2" >/dev/null 2>&1
}

# pl3_projectgen's board laid out as the README's first one (parts R1, R2
# and C1, five tracks, a via, a bottom plane under them) written to
# "$WORK/Board.p3p" as PROJECT, item Main; sets the view it opens with (ZOOM
# world units a pixel, ORIGINX ORIGINY) and the plane's box (WX0 WY0 WX1 WY1).
write_groupmove_board() {
  PROJECT="$WORK/Board.p3p"
  "$PROJECTGEN" groupmove "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
  set -- $(grep '^view ' "$WORK/layout")
  ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
  set -- $(grep '^plane ' "$WORK/layout")
  WX0=${2:-} WY0=${3:-} WX1=${4:-} WY1=${5:-}
  [ -n "$ORIGINY" ] && [ -n "$WY1" ] || fail "the test project does not hold the view and plane expected"
}

# The tracks of a board item saved in a container: "track <layer> x1 y1 x2 y2 w" lines.
list_tracks() { "$PROJECTGEN" tracks "$1" "$2" >"$WORK/tracks" || fail "the saved board could not be read"; }
track_count() { grep -c '^track ' "$WORK/tracks"; }

# kill -TERM, as a session's end sends it: the program must end with 0 within
# five seconds, asking nothing. WHEN names the moment in a failure.
end_by_sigterm() {
  kill -TERM "$PROGRAM_PID"
  wait_for 50 "the program did not end within five seconds of SIGTERM $1" program_ended
  wait "$PROGRAM_PID"
  rc=$?
  PROGRAM_PID=
  [ $rc -eq 0 ] || fail "the program ended with $rc after SIGTERM $1"
}

# ---- The bars-and-panes menu -------------------------------------------------------------

# The "Find" bar, floating at a first start, grabbed 40 pixels into its
# caption and let go 6 pixels in from the frame's left edge, 100 below its
# menu bar: it docks there in a strip of its own, 24 pixels wide, the bar's
# top 92 pixels below the menu bar. Sets STRIP_X and STRIP_Y, a
# point of the strip well below the bar, whose right click opens the
# bars-and-panes menu (the only place that menu is found while a document
# fills the documents' area).
dock_find_bar_left() {
  window_named "^Find$" || fail "no floating \"Find\" bar at the first start"
  bar=$(xdotool search --name "^Find$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$bar" | sed 's/^/BAR_/')"
  # A hand's drag, paced; the bar's window going is waited for.
  xdotool mousemove $((BAR_X + 40)) $((BAR_Y + 8)) mousedown 1
  sleep 0.2
  xdotool mousemove $((BAR_X - 40)) $((BAR_Y - 60))
  sleep 0.2
  xdotool mousemove $((X + 6)) $((Y + 120))
  sleep 0.3
  xdotool mousemove $((X + 6)) $((Y + 121))
  sleep 0.3
  xdotool mouseup 1
  wait_for 50 "\"Find\" still floats after the drop on the left edge" no_window_named "^Find$"
  STRIP_X=$((X + 12)) STRIP_Y=$((Y + 420))
}

# The bars-and-panes menu by a right click at x y, its last item "Windows"
# opened on its first pane, and KEYS pressed there:
# choose_from_pane_menu X Y KEYS...
choose_from_pane_menu() {
  menu_x=$1 menu_y=$2
  shift 2
  xdotool mousemove "$menu_x" "$menu_y"
  sleep 0.3  # a person's pace: the mouse comes to rest before the click
  shoot
  convert "$WORK/shot.png" -crop "100x150+$menu_x+$menu_y" +repage "$WORK/under_menu.png" 2>/dev/null
  xdotool click 3
  wait_for 50 "no menu opened at the right click at $menu_x,$menu_y" pane_menu_drawn
  xdotool key Up Right
  sleep 0.4  # a person's pace: the submenu opens, then its keys
  xdotool key --delay 50 "$@"
}
# The menu stands at the right click: most of the part below and right of
# it changed.
pane_menu_drawn() {
  shoot
  convert "$WORK/shot.png" -crop "100x150+$menu_x+$menu_y" +repage "$WORK/menu_now.png" 2>/dev/null
  drawn=$(compare -metric AE "$WORK/under_menu.png" "$WORK/menu_now.png" null: 2>&1)
  [ "${drawn%% *}" -gt 5000 ] 2>/dev/null
}

# ---- The Layers pane ------------------------------------------------------------------------

# The "Layers" tab of the group at the frame's lower right (the default
# arrangement) becomes current: clicked until the current tab's outline runs
# along its bottom. Sets LAYERS_TAB_X and LAYERS_TAB_Y, the tab's place.
show_layers_tab() {
  LAYERS_TAB_X=$((X + 616)) LAYERS_TAB_Y=$((Y + 537))
  shoot
  tries=0
  until layers_tab_current; do
    tries=$((tries + 1))
    [ $tries -gt 5 ] && fail "the Layers tab did not become current"
    xdotool mousemove "$LAYERS_TAB_X" "$LAYERS_TAB_Y" click 1
    within 10 layers_tab_current && break
  done
}
layers_tab_current() {
  shoot
  [ "$(pixel_colour $((LAYERS_TAB_X + 10)) $((LAYERS_TAB_Y + 16)))" = 000000 ]
}

# ---- Library items ----------------------------------------------------------------

# The pixels of the view's commonest colour other than the background and
# the white cross hairs: what has been drawn.
drawn_pixels() {
  shoot
  set -- $(view_colour) 0
  echo "${2:-0}"
}
# A new library item through File, New and its key; the new-object dialog
# under its caption is answered with Enter.
new_item() {
  focus_frame
  new_from_file_menu "$1" "${3:-}"
  wait_for 50 "no \"$2\" dialog" window_named "^$2$"
  mark_screen
  xdotool key Return
  wait_for 50 "the \"$2\" dialog stayed" no_window_named "^$2$"
  # The dialog gone, the new window is drawn: the frame stands still.
  within 100 frame_settled || echo "note: the new item's window was not seen drawn"
  find_view
}
# File, New, New PCB Symbol...: an empty symbol window, checked by its pixels
# with the mouse off the view; sets the view's place.
new_empty_pcb_symbol() {
  new_item y "Create New PCB Symbol"
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
  empty=$(drawn_pixels)
  [ "$empty" -lt 50 ] || fail "the new symbol is not empty ($empty pixels)"
  echo "passed: New PCB Symbol made an empty symbol window (view ${VW}x${VH} at $VX,$VY)"
}
# Insert and one of its items by its key (Alt and the menu's mnemonic).
choose_from_insert() {
  focus_frame
  xdotool key alt+i
  sleep 0.6
  xdotool key "$1"
  sleep 0.4
}
# Insert, Straight Line and two clicks across the middle of a symbol's view,
# the mouse then off the view; the line waited for in the view's pixels
# (DRAWN, the count; "$WORK/shot.png" shows it).
draw_line_across_symbol() {
  choose_from_insert l
  MIDY=$((VY + VH / 2))
  click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  line_drawn() {
    DRAWN=$(drawn_pixels)
    [ "$DRAWN" -gt 100 ]
  }
  within 50 line_drawn || fail "no line drawn in the symbol ($DRAWN pixels)"
}

# The user's registry as a first start copies it from data/, with the
# check's own install folder as InstallPath (and the folders the defaults
# name in it): use_install_folder HOST_FOLDER.
# Call it after start_xvfb (it writes under XDG_CONFIG_HOME).
use_install_folder() {
  data=$(cd "$(dirname "$0")/../../data" && pwd)
  to_program_path() { printf 'C:%s' "$1" | tr '/' '\\' | sed 's/\\/\\\\/g'; }
  mkdir -p "$XDG_CONFIG_HOME/pelmora3"
  sed -e "s|%DATA%|$(to_program_path "$1")|g" -e "s|%CONFIG%|$(to_program_path "$XDG_CONFIG_HOME/pelmora3")|g" \
    "$data/registry-defaults.xml" >"$XDG_CONFIG_HOME/pelmora3/registry-user.xml"
  grep -qF "$(basename "$1")" "$XDG_CONFIG_HOME/pelmora3/registry-user.xml" || fail "the registry was not written"
}

# Installs a plug-in library ("*.plx") in the "Plugins" folder of an install
# folder of the check's own, and writes the user's registry as a first start
# copies it, with InstallPath naming that folder. After start_xvfb.
install_plugin() {
  mkdir -p "$WORK/install/Plugins"
  cp "$1" "$WORK/install/Plugins/" || fail "the plug-in $1 could not be installed"
  use_install_folder "$WORK/install"
}

# On a board: "Nets", "Import Net", its first plug-in, and the netlist's path
# typed into the open dialog.
import_net_from_menu() {
  nets=$((X + 403))
  xdotool mousemove "$nets" $((Y + 9)) click 1
  wait_for 150 "the Nets menu did not open" menu_shown "$nets"
  # "Import Net" is the menu's first item and has no mnemonic: Down selects
  # it, Right opens it on its first plug-in.
  xdotool key Down
  sleep 0.3
  xdotool key Right
  sleep 0.5
  xdotool key Return
  wait_for 100 "no open dialog for the netlist" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
}

# A maximised board's File, Export, Bill Of Materials, and the first script
# of its "bom" folder (after "From PCB..." and the separator).
run_first_bom_script() {
  open_file_menu document
  xdotool key e
  sleep 0.5
  xdotool key b
  sleep 0.5
  xdotool key Down
  sleep 0.3
  xdotool key Return
}

# Enter in the window of the title (a message box or a dialog), focused
# first (no window manager hands it the keyboard), and the window gone.
press_enter_in() {
  focus_window "$(xdotool search --name "$1" | head -n 1)"
  xdotool key Return
  wait_for 50 "the window \"$1\" stayed after Enter" no_window_named "$1"
}

# Checks the dialog that find_dialog found in the last screenshot: a third of
# it at least in the face colour, and more than MIN other pixels (its text).
check_dialog_drawn() {
  face=$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)
  ink=$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0 FFFFFF)
  echo "dialog ${D_WIDTH}x${D_HEIGHT}+$D_X+$D_Y: $face face and $ink other pixels"
  [ "${face:-0}" -gt $((D_WIDTH * D_HEIGHT / 3)) ] && passed "the dialog's face is drawn" || failed "the dialog's face is not drawn"
  [ "${ink:-0}" -gt "$1" ] && passed "its captions are written" || failed "no text in the dialog"
}

# Waits for a window whose title matches the pattern (a dialog a driver or
# the program shows), then sets D to it and D_X, D_Y, D_WIDTH and D_HEIGHT to
# its geometry.
find_dialog() {
  wait_for 300 "no window \"$1\" opened" window_named "$1"
  sleep 0.6
  D=$(xdotool search --name "$1" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
}
# In an attributes dialog that find_dialog found (F7 on a symbol), "New
# Attribute", a name and a value typed into "Enter New Attribute" and OK,
# then the attributes dialog's OK: add_attribute_and_close TITLE NAME VALUE
# (TITLE the attributes dialog's, as a pattern).
add_attribute_and_close() {
  ATTRIBUTES=$D ATX=$D_X ATY=$D_Y
  xdotool mousemove $((ATX + 54)) $((ATY + 241)) click 1
  find_dialog "^Enter New Attribute$"
  focus_window "$D"
  xdotool type --delay 10 "$2"
  xdotool mousemove $((D_X + 165)) $((D_Y + 46)) click 1
  sleep 0.3  # a hand's pace: the value field takes the click before the keys
  xdotool type --delay 10 "$3"
  xdotool key Return
  wait_for 50 "\"Enter New Attribute\" stayed" window_gone "^Enter New Attribute$"
  focus_window "$ATTRIBUTES"
  xdotool mousemove $((ATX + 302)) $((ATY + 241)) click 1
  wait_for 50 "the attributes dialog stayed after OK" window_gone "$1"
}
# File, Open General... with an earlier-generation board's path, up to the
# import's question "Import PL2 PCB": open_pl2_board PATH [FILE_MENU_ARG].
open_pl2_board() {
  open_file_menu "${2:-}"
  xdotool key g
  wait_for 50 "no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 80 "no Import PL2 PCB dialog for a .PCB file" window_named "^Import PL2 PCB$"
  sleep 0.3
}

# ---- The installed program -----------------------------------------------------------------------

# The program installed as the README's run command installs it: "cmake
# --install" of the build folder the given program was built in, into
# "$WORK/prefix" (bin/pl3 and the install folder share/pelmora3, which the
# program finds beside itself). Sets PL3 and INSTALL. install_program PROGRAM
install_program() {
  build=$(cd "$(dirname "$1")/.." && pwd)
  cmake --install "$build" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install $build failed"; }
  PL3=$WORK/prefix/bin/pl3
  INSTALL=$WORK/prefix/share/pelmora3
  [ -x "$PL3" ] && [ -s "$INSTALL/Libraries/Parts.p3l" ] && [ -s "$INSTALL/Examples/First Design.net" ] ||
    fail "the install holds no program, parts library or netlist"
  export PL3 INSTALL
}

# ---- The cross-hair and the mouse leaving the view ----------------------------------------

# A row or a column of the view through screen point x y mostly white, in the
# last screenshot: the cross-hair lines run across the whole view.
crosshair_through() {
  [ "$(count_colour "$VX" "$2" "$VW" 1 FFFFFF)" -gt $((VW / 2)) ] ||
    [ "$(count_colour "$1" "$VY" 1 "$VH" FFFFFF)" -gt $((VH / 2)) ]
}
# The mouse over the view at screen point x y draws the cross-hair through
# it; moved off the view, over the frame's status bar, the lines go.
check_crosshair_leaves() {
  xdotool mousemove $(($1 - 10)) $(($2 + 10))
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  shoot
  crosshair_through "$1" "$2" || fail "no cross-hair line through the mouse over the view"
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.5
  shoot
  ! crosshair_through "$1" "$2" || fail "the cross-hair stayed in the view after the mouse left it"
  echo "passed: the cross-hair goes when the mouse leaves the view"
}

# Rows and columns of the view mostly white in the last screenshot: cross-hair
# lines wherever they stand (a wheel zoom puts the mouse in the view's middle).
crosshair_lines() {
  rows=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque white \
    -scale "1x${VH}!" -threshold 50% -format "%[fx:int(mean*h+0.5)]" info: 2>/dev/null)
  columns=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque white \
    -scale "${VW}x1!" -threshold 50% -format "%[fx:int(mean*w+0.5)]" info: 2>/dev/null)
  echo $((${rows:-0} + ${columns:-0}))
}
# A wheel zoom (a turn away, then back, about the mouse: at the view's middle
# the view shows what it showed) with the mouse over the view at screen
# point x y: the cross-hair follows the mouse, and moved off the view the
# lines go. Then the same while another window holds the keyboard (the
# root window is given it, as when the user clicked another program): the
# view draws no lines for the mouse, and none stay after the zoom and the
# mouse leaving. The frame has the keyboard again afterwards.
check_crosshair_leaves_after_wheel() {
  for keyboard in "the view" "another window"; do
    focus_frame
    xdotool mousemove "$1" "$2"
    sleep 0.3
    if [ "$keyboard" = "another window" ]; then
      xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
      sleep 0.3
      xdotool windowfocus "$(xdotool search --maxdepth 0 --name "" | head -n 1)"
      sleep 0.3
      xdotool mousemove "$1" "$2"
      sleep 0.3
    fi
    xdotool mousemove $(($1 + 4)) $(($2 + 3))
    sleep 0.3
    xdotool click 4
    sleep 0.6
    xdotool click 5
    sleep 0.6
    xdotool mousemove $(($1 + 8)) $(($2 + 6))
    sleep 0.3
    if [ "$keyboard" = "the view" ]; then
      shoot
      [ "$(crosshair_lines)" -gt 0 ] || failed "no cross-hair in the view after a wheel zoom"
    fi
    xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
    gone() { shoot; [ "$(crosshair_lines)" -eq 0 ]; }
    if within 30 gone; then
      passed "after a wheel zoom with the keyboard in $keyboard the cross-hair goes with the mouse"
    else
      failed "after a wheel zoom with the keyboard in $keyboard the cross-hair stayed ($(crosshair_lines) lines)"
    fi
  done
  focus_frame
}

# ---- Saving the open board (picking a track over a plane) ----------------------------------

# File, Save of the open board (a maximised document window), waited for
# until PROJECT has changed.
save_open_board() {
  before=$(cksum <"$PROJECT")
  open_file_menu document
  xdotool key s
  saved() { [ "$(cksum <"$PROJECT")" != "$before" ]; }
  wait_for 100 "the board was not saved" saved
  sleep 0.5
}
# The same where the board may be saved as it was: waits until the file is
# written again (its time of change), whatever it holds.
save_open_board_again() {
  before=$(stat -c %.9Y "$PROJECT")
  open_file_menu document
  xdotool key s
  written_again() { [ "$(stat -c %.9Y "$PROJECT")" != "$before" ]; }
  wait_for 100 "the board was not saved again" written_again
}

# The rows a list moved between two screenshots (x y w h of the list's rows,
# the row height, and "down" when the wheel turned towards the user): the
# smallest whole number of rows by which the second shows the first's rows
# shifted, 0 when it shows them unmoved, nothing when it is no such shift.
# Text only is compared (grey below half is ink), so striped rows match.
ink_of() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 50% "$3" 2>/dev/null
}
rows_moved() {
  x=$3 y=$4 w=$5 h=$6 rh=$7
  for k in 0 1 2 3 4 5 6 7 8 9 10; do
    d=$((k * rh))
    [ "$d" -lt "$h" ] || break
    if [ "$8" = down ]; then
      ink_of "$1" "${w}x$((h - d))+$x+$((y + d))" "$WORK/a.png"
      ink_of "$2" "${w}x$((h - d))+$x+$y" "$WORK/b.png"
    else
      ink_of "$1" "${w}x$((h - d))+$x+$y" "$WORK/a.png"
      ink_of "$2" "${w}x$((h - d))+$x+$((y + d))" "$WORK/b.png"
    fi
    differ=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1)
    if [ "${differ%% *}" = 0 ]; then
      echo "$k"
      return 0
    fi
  done
}

# ---- Text rows of a console --------------------------------------------------------------------

# The rows of text drawn in a part of the last screenshot (x y w h), top to
# bottom, as "top right" each (pixels from the part's top and left; right:
# where the row's ink ends): a row is a run of lines holding ink (pixels
# darker than mid-grey).
text_rows() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -threshold 50% -negate "$WORK/rows.png" 2>/dev/null
  convert "$WORK/rows.png" -scale "1x$4!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 { ink = ($0 !~ /#000000/); y = $2
           if (ink && !inrow) { top = y; inrow = 1 }
           if (!ink && inrow) { print top, y - top; inrow = 0 } }
         END { if (inrow) print top, y + 1 - top }' |
    while read -r top height; do
      right=$(convert "$WORK/rows.png" -crop "$3x$height+0+$top" +repage -trim -format "%[fx:page.x + w]" info: 2>/dev/null)
      echo "$top ${right:-0}"
    done
}

# ---- The bitmap import ---------------------------------------------------------------------------

# In a symbol's window: "Insert", "Vectorised Bitmap..." opens "Import
# Vectorized Bitmap" (its window in IMPORT_DIALOG), which takes the keyboard.
IMPORT="^Import Vectorized Bitmap$"
open_bitmap_import() {
  choose_from_insert v
  wait_for 50 "no \"Import Vectorized Bitmap\" dialog" window_named "$IMPORT"
  IMPORT_DIALOG=$(xdotool search --name "$IMPORT" | head -n 1)
  focus_window "$IMPORT_DIALOG"
}
# The bitmap import's "Browse..." (the dialog's first control that takes the
# focus) and the typed path: browse_bitmap PATH. The image is decoded once
# the open dialog has gone.
browse_bitmap() {
  focus_window "$IMPORT_DIALOG"
  xdotool key space
  wait_for 50 "no open dialog from Browse..." window_focused "^Open$"
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 50 "the open dialog stayed" no_window_named "^Open$"
}
# The window of that title that is not the dialog: the refusal's box.
refusal_box() { xdotool search --name "$IMPORT" 2>/dev/null | grep -v "^$IMPORT_DIALOG\$" | head -n 1; }
box_shown() { [ -n "$(refusal_box)" ]; }
box_gone() { [ -z "$(refusal_box)" ]; }
# A box's window at its place and size, its face (a third of it) and more
# than TEXT pixels of text drawn: box_face_painted WINDOW TEXT. Sets D and D_*.
box_face_painted() {
  D=$1
  [ -n "$D" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$D" | sed 's/^/D_/')"
  shoot
  [ "$(count_colour "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0)" -gt $((D_WIDTH * D_HEIGHT / 3)) ] &&
    [ "$(count_other "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT" F0F0F0 FFFFFF)" -gt "$2" ]
}
# The refusal's box painted (D and D_*).
box_painted() { box_face_painted "$(refusal_box)" 200; }
# A file that cannot be read is refused in a box over the dialog, which
# Enter closes: refused PATH WHAT. Sets BOX_HEIGHT.
refused() {
  browse_bitmap "$1"
  wait_for 100 "no box refused $2" box_shown
  within 100 box_painted
  check_dialog_drawn 200
  BOX_HEIGHT=$D_HEIGHT
  focus_window "$D"
  xdotool key Return
  wait_for 50 "the box refusing $2 stayed after Enter" box_gone
  program_ended && fail "the program ended after $2"
  window_named "$IMPORT" || fail "the dialog went with the box refusing $2"
  passed "$2 is refused in an \"Import Vectorized Bitmap\" box ${D_WIDTH}x${D_HEIGHT}"
}
# The dialog takes a sound image, OK vectorises it into the symbol, and
# the symbol shows it: import_sound_bitmap PATH.
# "Browse..." keeps the focus, so Enter would press it again: Tab goes past
# the three size fields and "Reset" to OK.
# (A refusal's box would take the keys below and leave the dialog standing.)
import_sound_bitmap() {
  browse_bitmap "$1"
  box_gone || fail "the sound image $1 was refused"
  focus_window "$IMPORT_DIALOG"
  xdotool key Tab Tab Tab Tab Tab Return
  wait_for 50 "the dialog stayed after OK" window_gone "$IMPORT"
  passed "the sound image was taken and the dialog closed on OK"
  # View (the menu bar's item 315 pixels in), Fit To Window brings it in.
  choose_from_menu 315 View f
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  within 100 bitmap_drawn || fail "the image was not drawn in the symbol ($drawn pixels)"
  passed "the image was vectorised into the symbol ($drawn pixels)"
}
bitmap_drawn() {
  drawn=$(drawn_pixels)
  [ "$drawn" -gt 200 ]
}

# ---- The README's first board, as pl3_projectgen groupmove writes it -----------------------------

# Parts R1, R2 (side by side) and C1 (below), five top-layer tracks joining
# them round a ring, a via on GND's corner and a bottom plane under them all,
# written to "$WORK/Board.p3p" (PROJECT) and opened through the explorer on a
# private server; sets ZOOM, ORIGINX and ORIGINY (the view the board is saved
# with), WX0 WY0 WX1 WY1 (the plane's box in world units), PLANE (its
# copper's colour) and "$WORK/points.0" (the board's items by their points).
# Needs PROJECTGEN.
open_first_board() {
  write_groupmove_board
  points "$WORK/points.0"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  within 50 plane_painted || fail "the opened board does not show its plane"
  echo "view ${VW}x${VH} at $VX,$VY; the plane's copper #$PLANE"
}
# The README's first board as pl3_projectgen firstdesign writes it (its
# nets on the pads, each designator over its part's body, a GND plane, zoom
# level 7) in "$WORK/First.p3p" (PROJECT, item Main), what the tool printed
# in "$WORK/layout", opened through the explorer on a private server; sets
# ZOOM, ORIGINX and ORIGINY (the view it is saved with) and the view's place.
open_first_design() {
  PROJECT="$WORK/First.p3p"
  "$PROJECTGEN" firstdesign "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
  set -- $(grep '^view ' "$WORK/layout")
  ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
  [ -n "$ORIGINY" ] || fail "the test project does not hold the view expected"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
}
# The README's first schematic as pl3_projectgen firstschematic writes it
# from the parts library (R1, R2 and C1 wired and packaged, net names VIN,
# VOUT and GND, 1/20 inch 15 pixels) in "$WORK/First.p3p" (PROJECT, item
# Circuit), what the tool printed in "$WORK/layout", listed in
# "$WORK/listing.0", and opened through the explorer on a private server;
# sets ZOOM, ORIGINX and ORIGINY (the view page 1 is saved with) and the
# view's place. As the README's first step, the "Grids" pane's "1/20" row
# (its 14th), double-clicked, gives the view the grid the parts' pins stand
# on. sx and sy give a world point's screen place in that view.
# write_first_schematic does all but the server, the start, the opening and
# the grid.
open_first_schematic() {
  open_parts_schematic firstschematic First.p3p
  xdotool mousemove $((X + 535)) $((Y + 500)) click --repeat 2 --delay 120 1
  sleep 0.5  # a person's pace: the pane takes the double click, then the hand goes on
}
write_first_schematic() { write_parts_schematic firstschematic First.p3p; }
sx() { echo $(($1 / ZOOM - ORIGINX + VX)); }
sy() { echo $(($1 / ZOOM - ORIGINY + VY)); }
# A point the tool printed, on the screen: layout_point WORD NAME ("part R2",
# "body C1", "net VIN") -> "x y".
layout_point() {
  set -- $(awk -v w="$1" -v n="$2" '$1 == w && $2 == n { print $3, $4 }' "$WORK/layout")
  echo "$(sx "$1") $(sy "$2")"
}
# The saved design listed (pl3_projectgen listing): list_design FILE.
list_design() { "$PROJECTGEN" listing "$PROJECT" "$ITEM" >"$1" || fail "the saved design could not be read"; }
# The net names of a listing that stand on no wire, one a line: a name
# stands on a wire at either end, or along it when it runs straight across
# or down (as the schematic's nets join them): names_off_wires FILE.
names_off_wires() {
  awk '$1 == "wire" { n++; x1[n] = $2; y1[n] = $3; x2[n] = $4; y2[n] = $5 }
       $1 == "label" && $2 == "netname" { m++; lx[m] = $3; ly[m] = $4; name[m] = $NF }
       function between(v, a, b) { return (a <= b) ? (v >= a && v <= b) : (v >= b && v <= a) }
       END {
         for (j = 1; j <= m; j++) {
           on = 0
           for (i = 1; i <= n && !on; i++) {
             if ((lx[j] == x1[i] && ly[j] == y1[i]) || (lx[j] == x2[i] && ly[j] == y2[i])) on = 1
             else if (x1[i] == x2[i] && lx[j] == x1[i] && between(ly[j], y1[i], y2[i])) on = 1
             else if (y1[i] == y2[i] && ly[j] == y1[i] && between(lx[j], x1[i], x2[i])) on = 1
           }
           if (!on) print name[j]
         }
       }' "$1"
}
# The lines of a listing about one placed symbol and its texts and pins:
# symbol_lines FILE DESIGNATOR.
symbol_lines() { awk -v d="$2" '($1 == "symbol" || $1 == "text" || $1 == "pin") && $2 == d' "$1"; }

# The plane's copper (PLANE) once the board is painted at its saved view.
plane_painted() {
  shoot
  PLANE=$(pixel_colour $(((WX0 + WX1) / 2 / ZOOM - ORIGINX + VX)) $((WY0 / ZOOM - ORIGINY + VY + 4)))
  [ -n "$PLANE" ] && [ "$PLANE" != 000000 ]
}
# The board's items by their points (pl3_projectgen points): points FILE.
points() { "$PROJECTGEN" points "$PROJECT" Main >"$1" || fail "the saved board could not be read"; }
# The plane's copper on the screen gives the view's mapping, wherever a
# scroll put the board: its box's corners (PX0 PY0 PX1 PY1), and px/py for
# a world point (the zoom is the board's own again after a zoom out and in).
# A zoom about the mouse can leave the plane cut by the view's left or top
# edge: its far side then places it.
locate_board() {
  shoot
  box=$(convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#$PLANE" \
    -fill white -opaque "#$PLANE" -format "%@" info: 2>/dev/null)
  case "$box" in *x*+*+*) ;; *) return 1 ;; esac
  bw=${box%%x*} rest=${box#*x}
  bh=${rest%%+*} rest=${rest#*+}
  PX0=$((VX + ${rest%%+*})) PY0=$((VY + ${rest#*+}))
  PX1=$((PX0 + bw - 1)) PY1=$((PY0 + bh - 1))
  [ "$PX0" -le "$VX" ] && PX0=$((PX1 - (WX1 - WX0) / ZOOM))
  [ "$PY0" -le "$VY" ] && PY0=$((PY1 - (WY1 - WY0) / ZOOM))
  [ "$bw" -gt 20 ]
}
px() { echo $((PX0 + ($1 - WX0) / ZOOM)); }
py() { echo $((PY0 + ($1 - WY0) / ZOOM)); }
# A middle click on the board's middle centres the view on it, clear of the
# view's edges: the middle of the plane's colour, where the click was, within
# a grid step or so of the view's.
board_centred() {
  locate_board || return 1
  off_x=$(((PX0 + PX1) / 2 - VX - VW / 2)) off_y=$(((PY0 + PY1) / 2 - VY - VH / 2))
  [ "$off_x" -le 16 ] && [ "$off_x" -ge -16 ] && [ "$off_y" -le 16 ] && [ "$off_y" -ge -16 ]
}
centre_board() {
  within 50 locate_board || fail "the plane is not shown"
  xdotool mousemove $(((PX0 + PX1) / 2)) $(((PY0 + PY1) / 2))
  sleep 0.3  # a hand's pace: the mouse comes to rest before the click
  xdotool click 2
  within 50 board_centred || fail "the plane is not shown in the middle after the view was centred"
}
# "Select" (Space over an empty spot above the plane, away from every item
# and from the view's edges, where the view would pan).
select_tool() {
  focus_frame
  xdotool mousemove $(((PX0 + PX1) / 2)) $((PY0 - 48))
  sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
  xdotool key space
  sleep 0.4  # the tool changes with nothing to show for it; the next step is paced
}
# Pixels of a box of the screen (x y w h) that differ between two screenshots.
changed_between() {
  convert "$1" "$2" -crop "$5x$6+$3+$4" +repage -compose difference -composite -threshold 0 \
    -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
# The view unchanged over a fifth of a second against the last screenshot
# (shoot first): what the program had to draw is drawn. within N view_still.
view_still() {
  cp "$WORK/shot.png" "$WORK/still.png"
  sleep 0.2
  shoot
  [ "$(changed_between "$WORK/still.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -eq 0 ]
}
# The items of a points file (pl3_projectgen points) each moved by (dx, dy),
# a part keeping its turn, sorted: shifted DX DY FILE.
shifted() {
  awk -v dx="$1" -v dy="$2" '
    $1 == "track" { print $1, $2, $3 + dx, $4 + dy, $5 + dx, $6 + dy; next }
    $1 == "hole" { print $1, $2 + dx, $3 + dy; next }
    $1 == "plane" { line = $1 " " $2; for (i = 3; i < NF; i += 2) line = line " " ($i + dx) " " ($(i + 1) + dy); print line; next }
    $1 == "placed" { print $1, $2, $3 + dx, $4 + dy, $5, $6, $7, $8; next }
    { print }' "$3" | sort
}

# ---- Picking and sizing what is in hand ---------------------------------------------------

# Moves to a point, nudges the mouse so that the view sees it arrive, and clicks.
# A click that picks at X Y: where more than one item stands there, a menu
# of them opens at the mouse, and its first line (a track before the plane
# or the text under it) is chosen.
pick_first_at() {
  PICKX=$1 PICKY=$2
  click_at "$1" "$2"
  if within 20 pick_menu_shown; then
    xdotool mousemove $(($1 + 40)) $(($2 + 12))
    sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
    xdotool click 1
    within 50 pick_menu_gone || echo "note: the pick menu stayed after its first line was chosen"
  fi
}
pick_menu_shown() {
  shoot
  [ "$(count_colour $((PICKX + 6)) $((PICKY + 4)) 80 30 F0F0F0)" -gt 1200 ]
}
pick_menu_gone() { ! pick_menu_shown; }
# "Select Size" open: its eleventh row (50 thou) and Enter. ROAD names what opened it.
choose_fifty_thou() {
  if within 50 window_named "^Select Size$"; then
    focus_window "$(xdotool search --name "^Select Size$" | head -n 1)"
    xdotool key Home Down Down Down Down Down Down Down Down Down Down
    sleep 0.2  # a person's pace before Enter
    xdotool key Return
    within 50 window_gone "^Select Size$" || failed "\"Select Size\" stayed after Enter"
  else
    failed "$1 opened no \"Select Size\""
  fi
}
# With a track in hand on a maximised board, "Options" (the bar's fourth item)
# and its "Set Size..." (the menu's fifth group), and the 50-thou row:
# options_fifty_thou WHAT (what is in hand, for the messages).
options_fifty_thou() {
  focus_frame
  xdotool mousemove $((X + 177)) $((Y + 9)) click 1
  if within 50 menu_shown $((X + 177)); then
    xdotool mousemove $((X + 200)) $((Y + 213)) click 1
    choose_fifty_thou "\"Options\", \"Set Size...\" on $1"
  else
    failed "no \"Options\" menu with $1 in hand"
  fi
}

# The pointer's place on the screen: "x y".
pointer_at() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
pointer_is() { [ "$(pointer_at)" = "$1" ]; }
# Arrow keys pressed one by one, as a designer does, with something in hand:
# each waits until the program has set the pointer its 20 pixels on, so that
# a key lost or a pointer left behind is named with the key. arrow_keys KEY...
arrow_keys() {
  for key in "$@"; do
    set -- $(pointer_at)
    case $key in
      Left) want="$(($1 - 20)) $2" ;; Right) want="$(($1 + 20)) $2" ;;
      Up) want="$1 $(($2 - 20))" ;; Down) want="$1 $(($2 + 20))" ;;
    esac
    xdotool key "$key"
    within 30 pointer_is "$want" || failed "$key took the pointer to $(pointer_at), not $want"
  done
}

# ---- Waiting on the view for the mouse and the keys (planes and markers) ------------------

# The cross-hair inverts what it crosses (white on the black background,
# yellow on a bottom plane's blue): its lines are rows and columns of the
# view light across nearly all of it, where a marker's white text leaves
# gaps. light_lines X Y W H: the rows and the columns of that part of the
# last screenshot that are so, as "ROWS COLUMNS".
light_lines() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -threshold 50% \
    \( +clone -scale "1x$4!" -threshold 90% -format "%[fx:int(mean*h+0.5)] " -write info: +delete \) \
    -scale "$3x1!" -threshold 90% -format "%[fx:int(mean*w+0.5)]" info: 2>/dev/null
}
# The cross-hair drawn within two pixels of screen point x y (its row or
# its column: a marker's text inverted where the row crosses it breaks that
# line), in a new screenshot: the view has seen the mouse arrive there.
crosshair_near() {
  shoot
  set -- "$1" "$2" $(light_lines "$VX" $(($2 - 2)) "$VW" 5) 0
  [ "$3" -gt 0 ] && return 0
  set -- $(light_lines $(($1 - 2)) "$VY" 5 "$VH") 0 0
  [ "$2" -gt 0 ]
}
# Moves the mouse to x y over the view and waits until the view draws the
# cross-hair there: keys that act where the mouse is may then be sent.
mouse_seen_at() {
  xdotool mousemove "$1" "$2"
  wait_for 50 "the view drew no cross-hair at the mouse at $1,$2" crosshair_near "$1" "$2"
}
# A board of pl3_projectgen's MODE written to FILE (PROJECT, item Main),
# what the tool printed in "$WORK/layout" and its "pad" lines in
# "$WORK/pads" (COUNT of them, else the check fails), opened through the
# explorer on a private server; sets ZOOM, ORIGINX and ORIGINY, the view the
# board is saved with: open_pad_board MODE FILE COUNT. screen_x and screen_y
# give a world point's place on the screen in that view.
open_pad_board() {
  PROJECT=$2
  "$PROJECTGEN" "$1" "$PROJECT" Main >"$WORK/layout" || fail "the test project could not be written"
  read -r _ ZOOM ORIGINX ORIGINY <<EOF
$(grep '^view ' "$WORK/layout")
EOF
  grep '^pad ' "$WORK/layout" >"$WORK/pads"
  [ "$(wc -l <"$WORK/pads")" -eq "$3" ] || fail "the test project does not hold the $3 pads expected"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
  echo "view ${VW}x${VH} at $VX,$VY"
}
screen_x() { echo $(($1 / ZOOM - ORIGINX + VX)); }
screen_y() { echo $(($1 / ZOOM - ORIGINY + VY)); }
# Moves the mouse off the view, over the frame's status bar, and waits until
# the view shows no cross-hair line and has come to rest: "$WORK/shot.png"
# then shows the view as it stands.
mouse_off_view() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  wait_for 50 "the view did not come to rest with the mouse off it" view_clear_and_still
}
view_clear_and_still() {
  shoot
  [ "$(light_lines "$VX" "$VY" "$VW" "$VH")" = "0 0" ] && view_still
}
# Sends an input and waits until the view differs from its look before it:
# the program has taken the input (inputs sent after it come after it, and
# a screenshot to be judged waits for the view to rest): view_changes
# TENTHS WHAT COMMAND... (WHAT names the failure).
view_changes() {
  changes_limit=$1 changes_what=$2
  shift 2
  shoot
  cp "$WORK/shot.png" "$WORK/unchanged.png"
  "$@"
  wait_for "$changes_limit" "$changes_what" view_moved
}
view_moved() {
  shoot
  [ "$(changed_between "$WORK/unchanged.png" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -gt 0 ]
}
# Pixels of the menu bar's titles after "Config" that differ between the
# last screenshot and REF (a screenshot with nothing in hand); more than 40
# when the bar holds the Selection and Options menus of something in hand
# (the count in BAR): menu_bar_held REF.
menu_bar_held() {
  BAR=$(changed_between "$1" "$WORK/shot.png" $((X + 90)) "$Y" 150 18)
  [ "${BAR:-0}" -gt 40 ]
}

# ---- Waiting for what a step shows: a picture settled, a window ready for keys --------------------

# A part of the screen (x y w h) unchanged over a fifth of a second against
# the last screenshot (shoot first), the new screenshot left in shot.png:
# what the program had to draw there is drawn. region_still X Y W H
region_still() {
  cp "$WORK/shot.png" "$WORK/region.png"
  sleep 0.2
  shoot
  [ "$(changed_between "$WORK/region.png" "$WORK/shot.png" "$1" "$2" "$3" "$4")" -eq 0 ]
}
# Before a step that changes the screen: mark_screen keeps its picture.
# Then settled_in X Y W H (a poll's condition) holds once that part differs
# from it and stands still: the step is taken and drawn, and shot.png shows
# it; view_settled is the same for the view.
mark_screen() {
  shoot
  cp "$WORK/shot.png" "$WORK/marked.png"
}
settled_in() {
  shoot
  [ "$(changed_between "$WORK/marked.png" "$WORK/shot.png" "$1" "$2" "$3" "$4")" -gt 0 ] && region_still "$@"
}
view_settled() { settled_in "$VX" "$VY" "$VW" "$VH"; }
# The explorer over the frame (EXPLORER, its place E_X E_Y) ready for keys:
# it holds the keyboard, its list's first row (57 pixels below its top, right
# of the description) is written, and it stands still. Then Down on the list
# is drawn as a selected row, and Return opens the first item (waiting for
# its window is the caller's).
explorer_ready() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$EXPLORER" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$EXPLORER" | sed 's/^/E_/')"
  shoot
  [ "$(count_other $((E_X + 205)) $((E_Y + 50)) 300 14 FFFFFF)" -gt 30 ] &&
    region_still "$E_X" "$E_Y" "$E_WIDTH" "$E_HEIGHT"
}
explorer_row_selected() {
  shoot
  [ "$(count_colour $((E_X + 205)) $((E_Y + 50)) 300 14 0078D7)" -gt 300 ]
}
# The library chosen in the open dialog, then the explorer's row (from 0,
# as the explorer lists them): pick_from LIBRARY ROW. 1 when no open dialog
# or explorer came.
pick_from() {
  within 50 window_focused "^Open$" || return 1
  xdotool type --delay 10 "$1"
  xdotool key Return
  within 50 window_named "^Exploring " || return 1
  EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
  focus_window "$EXPLORER"
  within 100 explorer_ready || echo "note: the explorer's list was not seen ready"
  xdotool key Down
  within 50 explorer_row_selected || echo "note: Down drew no selected row in the explorer"
  n=0
  while [ "$n" -lt "$2" ]; do xdotool key Down; n=$((n + 1)); done
  sleep 0.3  # the selection follows Down before Return
  xdotool key Return
  within 100 explorer_gone
}
open_first_explorer_item_when_drawn() {
  wait_for 50 "no explorer" window_named "^Exploring "
  EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
  focus_window "$EXPLORER"
  wait_for 100 "the explorer's list is not drawn ready for keys" explorer_ready
  xdotool key Down
  wait_for 50 "Down selected no row of the explorer" explorer_row_selected
  xdotool key Return
}

# ---- Reading the status bar -------------------------------------------------------------

# The frame's status bar read part by part: pl3_projectgen draws a bar as
# wide as the frame's holding the texts expected (statusbar), as the program
# paints its own, and a part of the screen's bar must be that part of the
# drawing pixel for pixel: the very text a part shows, not only whether it
# shows one. A board's bar has the layer, the selection (or the item in
# hand) and the mode in parts 1 to 3; a schematic's the selection and the
# mode in parts 1 and 2 (STATUS_KIND=schematic). The mode part runs to the
# bar's right end: a frame of 1200 pixels (XVFB_SCREEN=1600x1200x24) shows
# the longest texts whole. Needs PROJECTGEN.
STATUS_KIND=board
# The drawing's height (pl3_projectgen statusbar) and the rows of a part's text
# above the bar's bottom edge.
STATUS_DRAWING_HEIGHT=60
STATUS_TEXT_BOTTOM=18
STATUS_TEXT_ROWS=14
# The four-layer board of pl3_projectgen statusboard in "$WORK/Four.p3p"
# (PROJECT), opened through the explorer on a private server; sets ZOOM,
# ORIGINX and ORIGINY (the view it is saved with), TOP, INNER1, INNER2 and
# BOTTOM (its copper layers' names), TRACK (what the bar names a new track
# by) and the view's place (on a 1600x1200 screen); sx and sy then give the
# screen point of a point so many millimetres from the board's middle.
open_status_board() {
  XVFB_SCREEN=1600x1200x24
  TRACK="Track 8 Thou"
  PROJECT="$WORK/Four.p3p"
  "$PROJECTGEN" statusboard "$PROJECT" Main 4 >"$WORK/layout" || fail "the test project could not be written"
  set -- $(grep '^view ' "$WORK/layout")
  ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
  [ -n "$ORIGINY" ] || fail "the test project does not hold the view expected"
  # The layers' names by number, as the board keeps them.
  "$PROJECTGEN" layers "$PROJECT" Main >"$WORK/layers" || fail "the test project's layers could not be read"
  TOP=$(status_layer 1) INNER1=$(status_layer 2) INNER2=$(status_layer 3) BOTTOM=$(status_layer 32)
  echo "layers: $TOP, $INNER1, $INNER2, $BOTTOM"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
  echo "frame ${WIDTH}x${HEIGHT} at $X,$Y; view ${VW}x${VH} at $VX,$VY"
  # Screen points of a point so many millimetres from the board's middle.
  MIDDLE=384048000 MM=1440000
  sx() { echo $(((MIDDLE + $1 * MM) / ZOOM - ORIGINX + VX)); }
  sy() { echo $(((MIDDLE + $1 * MM) / ZOOM - ORIGINY + VY)); }
}
status_layer() { awk -v n="$1" '$1 == "layer" && $2 == n { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }' "$WORK/layers"; }
# status_expect TEXT...: the drawing of the bar holding the texts in its
# parts from part 1 on (a board's layer, selection and mode; a schematic's
# selection and mode), an empty text for an empty part: STATUS_EXPECTED,
# drawn once for each set of texts.
status_expect() {
  status_key=$(printf '%s|' "$STATUS_KIND" "$WIDTH" "$@" | cksum | cut -d' ' -f1)
  STATUS_EXPECTED="$WORK/status_expected_$status_key.png"
  [ -s "$STATUS_EXPECTED" ] ||
    "$PROJECTGEN" statusbar "$STATUS_EXPECTED" "$WIDTH" "$STATUS_KIND" "" "$@" >/dev/null 2>&1
}
# status_part_same NAME LEFT WIDTH: the text rows of the part whose left edge
# stands LEFT pixels right of the bar's, WIDTH pixels of them, are the same
# on the screen and in the drawing (their strips of text rows, cut by
# status_shown); the screen's are kept in "$WORK/status_NAME.png" for the
# messages.
status_part_same() {
  convert "$WORK/status_strip.png" -crop "$3x$STATUS_TEXT_ROWS+$(($2 + 4))+0" +repage "$WORK/status_$1.png" \
    2>/dev/null &&
    convert "$STATUS_EXPECTED.strip.png" -crop "$3x$STATUS_TEXT_ROWS+$(($2 + 4))+0" +repage \
      "$WORK/status_$1_expected.png" 2>/dev/null &&
    [ "$(compare -metric AE "$WORK/status_$1.png" "$WORK/status_$1_expected.png" null: 2>&1)" = 0 ]
}
# status_shown: the bar of a new screenshot is STATUS_EXPECTED's, part by
# part; STATUS_WRONG names the parts that differ. The rows of the bar's texts
# are cut from the screen (and from the drawing, once) first: the parts are
# cut from those strips.
status_shown() {
  shoot
  STATUS_WRONG=
  convert "$WORK/shot.png" -crop "${WIDTH}x$STATUS_TEXT_ROWS+$X+$((Y + HEIGHT - STATUS_TEXT_BOTTOM))" +repage \
    "$WORK/status_strip.png" 2>/dev/null || return 1
  [ -s "$STATUS_EXPECTED.strip.png" ] ||
    convert "$STATUS_EXPECTED" -crop "${WIDTH}x$STATUS_TEXT_ROWS+0+$((STATUS_DRAWING_HEIGHT - STATUS_TEXT_BOTTOM))" \
      +repage "$STATUS_EXPECTED.strip.png" 2>/dev/null || return 1
  if [ "$STATUS_KIND" = schematic ]; then
    mode_left=702
    status_part_same selection 302 390 || STATUS_WRONG="$STATUS_WRONG selection"
  else
    mode_left=752
    status_part_same layer 302 140 || STATUS_WRONG="$STATUS_WRONG layer"
    status_part_same selection 452 290 || STATUS_WRONG="$STATUS_WRONG selection"
  fi
  # The mode part to the bar's end, short of its corner grip.
  mode_width=$((WIDTH - mode_left - 24))
  [ "$mode_width" -gt 420 ] && mode_width=420
  status_part_same mode "$mode_left" "$mode_width" || STATUS_WRONG="$STATUS_WRONG mode"
  [ -z "$STATUS_WRONG" ]
}
# status_layer_reads TEXT: the layer part of the bar of a new screenshot
# reads TEXT (for a frame too narrow to hold the bar's mode part).
status_layer_reads() {
  status_expect "$1" "" "" || return 1
  rm -f "$WORK/status_layer.png"
  status_shown
  [ -s "$WORK/status_layer.png" ] || return 1
  case "$STATUS_WRONG" in *layer*) return 1 ;; esac
}
# status_reads TEXT...: the bar of a new screenshot shows the texts (as
# status_expect), STATUS_WRONG naming the parts that differ.
status_reads() { status_expect "$@" && status_shown; }
# check_status WHAT TEXT...: the status bar comes to read the texts (as
# status_reads), waited for as the program redraws it on a busy machine;
# passed or failed, naming the parts that read otherwise. With XVFB_SHOTS the
# parts of the screen and of the drawing are kept there.
check_status() {
  status_what=$1
  shift
  status_expected=$(printf '"%s" ' "$@")
  status_expect "$@" || STATUS_WRONG=" (undrawn)"
  if [ -s "$STATUS_EXPECTED" ] && within 50 status_shown; then
    passed "$status_what: the status bar reads $status_expected"
  else
    failed "$status_what: the status bar's$STATUS_WRONG part does not read as expected ($status_expected)"
    if [ -n "${XVFB_SHOTS:-}" ]; then
      for part in $STATUS_WRONG; do
        cp "$WORK/status_$part.png" "$XVFB_SHOTS/status$SHOTS-$part.png" 2>/dev/null
        cp "$WORK/status_${part}_expected.png" "$XVFB_SHOTS/status$SHOTS-$part-expected.png" 2>/dev/null
      done
    fi
  fi
}

# ---- The package editor's pin grid (a maximised package window) ------------------------------

# After "New Package": the description dialog ("Create New Package", shown
# while the settings ask for it) comes once the footprint's pad names have
# been read, and Enter takes it; then the grid of ROWS white rows is waited
# for: package_grid_shown ROWS.
package_grid_shown() {
  if poll_for 100 window_named "^Create New Package$"; then
    answer_box "$(xdotool search --name "^Create New Package$" | head -n 1)" Return
  fi
  grid_rows=$1
  wait_for 100 "no grid of $1 pins drawn in the package window" package_grid_drawn
}
package_grid_drawn() {
  shoot
  [ "$(pixel_colour $((X + 300)) $((Y + 75 + (grid_rows - 1) * 18)))" = FFFFFF ] &&
    [ "$(pixel_colour $((X + 300)) $((Y + 75 + (grid_rows + 1) * 18)))" != FFFFFF ]
}
# A cell of the grid: cell COLUMN ROW (from 0) -> "x y" on the screen; the
# Global Net column stands right of what the window shows, one Right from
# Gates.
cell() { echo $((X + 215 + $1 * 100)) $((Y + 75 + $2 * 18)); }
# The current cell is drawn blue: cell_current X Y.
cell_current() {
  shoot
  [ "$(count_colour $(($1 - 40)) $(($2 - 6)) 80 12 0078D7)" -gt 200 ]
}
# Makes a cell the current one by a click: take_cell COLUMN ROW [RIGHTS].
take_cell() {
  set -- "$1" "$2" "${3:-0}" $(cell "$1" "$2")
  xdotool mousemove "$4" "$5" click 1
  wait_for 50 "a click made cell $1,$2 no current cell" cell_current "$4" "$5"
  n=0
  while [ "$n" -lt "$3" ]; do xdotool key Right; n=$((n + 1)); done
  sleep 0.2  # the current cell follows Right
}
# Types TEXT over the cell: type_cell COLUMN ROW TEXT [RIGHTS].
type_cell() {
  take_cell "$1" "$2" "${4:-0}"
  xdotool key Return
  sleep 0.5  # the cell's editor opens
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  xdotool key Return
  sleep 0.5  # the editor closes, the cell keeps its text
}
# "Tools", "Edit Function Table..." of a package, then add_functions_in_table:
# add_package_functions NAMES...
add_package_functions() {
  open_function_table
  add_functions_in_table "$@"
}
# In the Function Table Editor just opened: "New...", the NAMES, an empty
# name, "Close": add_functions_in_table NAMES...
add_functions_in_table() {
  wait_for 50 "no Function Table Editor" window_named "^Function Table Editor$"
  TABLE=$(xdotool search --name "^Function Table Editor$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$TABLE" | sed 's/^/T_/')"
  xdotool mousemove $((T_X + 283)) $((T_Y + 20)) click 1  # "New..."
  wait_for 50 "no New Function dialog" window_focused "^New Function$"
  for name in "$@"; do
    xdotool type --delay 20 "$name"
    xdotool key Return
    sleep 0.3  # the name goes into the table and the field empties
  done
  xdotool key Return
  wait_for 50 "New Function stayed after an empty name" window_gone "^New Function$"
  xdotool mousemove $((T_X + 283)) $((T_Y + 224)) click 1  # "Close"
  wait_for 50 "the Function Table Editor stayed" window_gone "^Function Table Editor$"
}
# A row's Function by the first letter of a choice in the open drop-down:
# choose_function ROW LETTER.
choose_function() {
  take_cell 1 "$1"
  xdotool key Return
  sleep 0.5  # the drop-down opens over the cell
  xdotool type --delay 20 "$2"
  xdotool key Return
  sleep 0.5
}

# ---- A saved design listed, the view's keys, a menu's line --------------------------------

# The saved design listed (list_design) and sorted: an item that Undo gives
# back comes last in its page, so listings are compared sorted. listed FILE.
listed() {
  list_design "$WORK/listing.raw"
  sort "$WORK/listing.raw" >"$1"
}
# Two listings the same, reported: same_listing WHAT BEFORE AFTER.
same_listing() {
  if cmp -s "$2" "$3"; then
    passed "$1: the saved design is as it was"
  else
    failed "$1: the saved design changed:"
    diff "$2" "$3"
  fi
}
# A key for the whole view (BackSpace Undo, shift+BackSpace Redo) pressed
# with the mouse over the view near its top, away from its edges (where the
# view would pan); the view then rests with the mouse off it. view_key KEY.
view_key() {
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + 40))
  sleep 0.3  # a person's pace: the view sees the mouse arrive before the key
  xdotool key "$1"
  sleep 0.3
  mouse_off_view
}
# The menu of the menu bar's item AT pixels right of the frame's left edge,
# opened, and a click on its line N (from 0, a line 19 pixels high, clicked
# 50 pixels into it): menu_line AT N.
menu_line() {
  focus_frame
  xdotool mousemove $((X + $1)) $((Y + 9)) click 1
  wait_for 150 "the menu at $1 did not open" menu_shown $((X + $1))
  xdotool mousemove $((X + $1 + 50)) $((Y + 32 + 19 * $2)) click 1
  wait_for 50 "the menu at $1 stayed" menu_gone $((X + $1))
}

# ---- What is in hand on the README's first board: parts and their designators -----------------

# World points a listing (pl3_projectgen listing) gives: a placed part's
# origin and its designator's point: listed_part_at FILE WHO,
# listed_designator_at FILE WHO -> "x y".
listed_part_at() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $4, $5 }' "$1"; }
listed_designator_at() { awk -v d="$2" '$1 == "text" && $2 == d && $3 == "designator" { print $4, $5 }' "$1"; }
# The menu bar with nothing in hand, to tell what is held by (with the mouse
# off the view): keep_free_bar; then held_now and free_now poll.
keep_free_bar() {
  mouse_off_view
  cp "$WORK/shot.png" "$WORK/free.png"
}
held_now() { shoot; menu_bar_held "$WORK/free.png"; }
free_now() { shoot; ! menu_bar_held "$WORK/free.png"; }
# "Select" armed by Space over the view's bottom right, where the README's
# first board leaves the black background (and where nothing a hand carries
# to the menu bar goes), clear of the edges that pan.
arm_select() {
  focus_frame
  mouse_seen_at $((VX + VW - 40)) $((VY + VH - 40))
  xdotool key space
  sleep 0.3  # the tool changes with nothing to show for it; the next step is paced
}
# A click at X Y with "Select" armed opens the pick menu there, and its
# line LINE (0 the first) takes what it names: take_from_menu WHAT X Y LINE.
# 1 when no menu opened or nothing came into hand (WHAT names it).
take_from_menu() {
  arm_select
  PICKX=$2 PICKY=$3
  click_at "$2" "$3"
  if ! within 30 pick_menu_shown; then
    failed "$1: a click at $2,$3 opened no pick menu"
    return 1
  fi
  shoot
  cp "$WORK/shot.png" "$WORK/pick_menu.png"
  xdotool mousemove $((PICKX + 40)) $((PICKY + 12 + 19 * $4))
  sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
  xdotool click 1
  within 50 pick_menu_gone || echo "note: the pick menu stayed after its line was chosen"
  within 50 held_now || { failed "$1: the menu's line put nothing in hand"; return 1; }
}
# A click at X Y with "Select" armed takes what stands there: the item alone
# at once, or the first line of the pick menu that opens where several
# stand: take_here WHAT X Y. 1 when nothing came into hand.
take_here() {
  arm_select
  PICKX=$2 PICKY=$3
  click_at "$2" "$3"
  if within 20 pick_menu_shown; then
    xdotool mousemove $((PICKX + 40)) $((PICKY + 12))
    sleep 0.3  # a hand's pace: the line lights under the mouse, then the click
    xdotool click 1
    within 50 pick_menu_gone || echo "note: the pick menu stayed after its line was chosen"
  fi
  within 50 held_now || { failed "$1: a click at $2,$3 put nothing in hand"; return 1; }
}
# The hand carries what it holds by DX DY pixels from where the pointer is:
# carry DX DY (HANDX HANDY the pointer's end).
carry() {
  set -- $(pointer_at) "$@"
  glide "$1" "$2" $(($1 + $3)) $(($2 + $4))
  HANDX=$(($1 + $3)) HANDY=$(($2 + $4))
}
# The view of a new screenshot the same as REF's, pixel for pixel, the mouse
# off the view: view_as REF.
view_as() {
  mouse_off_view
  [ "$(changed_between "$1" "$WORK/shot.png" "$VX" "$VY" "$VW" "$VH")" -eq 0 ]
}
# A message box the program put up (its caption "PL3", "Error" or "Internal
# Error"): box_up; its window in BOX_UP.
box_up() {
  BOX_UP=$(xdotool search --name "^(PL3|Error|Internal Error)$" 2>/dev/null | head -n 1)
  [ -n "$BOX_UP" ]
}
# A part taken by its body (the second line of the menu its designator
# opens at X Y), the KEYS pressed in hand one by one (each seen to change
# the view: "period" turns it, "space" flips it), and Enter putting it
# down: turn_over WHO X Y KEYS... 1 when the part was not taken.
turn_over() {
  who=$1
  take_from_menu "$who by its body" "$2" "$3" 1 || return 1
  shift 3
  for key in "$@"; do view_changes 50 "$key did not change $who in hand" xdotool key "$key"; done
  xdotool key Return
  within 50 free_now || failed "Enter did not put $who down"
}
# "Insert", "Text" on a maximised board, TEXT typed in "Edit Text" and
# Enter: the text hangs on the mouse. 1 when no "Edit Text" opened.
insert_text() {
  choose_insert x
  if ! within 100 window_named "^Edit Text$"; then
    failed "\"Insert\", \"Text\" opened no \"Edit Text\""
    return 1
  fi
  focus_window "$(xdotool search --name "^Edit Text$" | head -n 1)"
  xdotool type --delay 20 "$1"
  sleep 0.2  # a person's pace before Enter
  xdotool key Return
  within 50 window_gone "^Edit Text$" || failed "\"Edit Text\" stayed after Enter"
  focus_frame
}
# "s" over the middle of a board whose netlist holds a part of that letter
# ("Insert Symbol"), the part chosen by its letter and "Place" (Enter): the
# part hangs on the mouse, which glides into the view. 1 when no dialog.
place_netlist_part() {
  focus_frame
  mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
  mark_screen
  xdotool key s
  if ! within 100 window_named "^Insert Symbol$"; then
    failed "\"s\" over the board opened no \"Insert Symbol\""
    return 1
  fi
  DIALOG=$(xdotool search --name "^Insert Symbol$" | head -n 1)
  focus_window "$DIALOG"
  # The list is filled and drawn as the dialog opens; the type-ahead waits for it.
  within 50 insert_symbol_drawn || echo "note: \"Insert Symbol\" was not seen drawn"
  xdotool key "$1"
  sleep 0.3  # a person's pace between the keys
  xdotool key Return
  within 50 window_gone "^Insert Symbol$" || failed "\"Place\" did not close \"Insert Symbol\""
  focus_frame
  glide $((VX + 100)) $((VY + 200)) $((VX + 150)) $((VY + 250))
}
# The explorer over the frame: its list's second row chosen by the keys and
# opened by Enter, the explorer waited for to go (the library of pl3_projectgen
# footprint: "Round" and then "SOIC6").
open_second_explorer_item() {
  EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
  focus_window "$EXPLORER"
  wait_for 100 "the explorer's list is not drawn ready for keys" explorer_ready
  xdotool key Down
  wait_for 50 "Down selected no row of the explorer" explorer_row_selected
  xdotool key Down
  sleep 0.3  # the selection follows Down before Return
  xdotool key Return
  wait_for 100 "the explorer stayed" explorer_gone
}
# F2 with the mouse over the view of a library item: the item written into
# LIBRARY, waited for by the library's time of change (LIBRARY_SAVED, set by
# the caller before the first), and the library written whole before it is
# renamed into place: save_library_item.
save_library_item() {
  focus_frame
  xdotool mousemove $((VX + VW - 30)) $((VY + 20))
  sleep 0.2  # a hand's pace: the mouse comes to rest before the key
  xdotool key F2
  saved_anew() { [ "$(stat -c %y "$LIBRARY")" != "$LIBRARY_SAVED" ]; }
  wait_for 100 "F2 did not save the item into its library" saved_anew
  LIBRARY_SAVED=$(stat -c %y "$LIBRARY")
  sleep 0.3
}

# ---- Keepouts and polygons entered on a board ---------------------------------------------------

# "Options" by its key (Alt+O), so that the mouse, and what is in hand with
# it, stays where it is; the menu drops from the bar's item AT pixels right
# of the frame's left edge (after "Selection" with a selection in hand, in
# its place while an item is being entered). "Accept &Polygon": the one item
# of the mnemonic runs at once; where another shares it (a keepout's
# "&Placement Keepout") the key only lights it, and Enter runs it.
# accept_polygon AT
accept_polygon() {
  focus_frame
  xdotool key alt+o
  wait_for 150 "the Options menu did not open" menu_shown $((X + $1))
  xdotool key p
  sleep 0.4  # a person's pace: the menu closes, or its item lights
  menu_shown $((X + $1)) && xdotool key Return
  wait_for 100 "the \"Options\" menu stayed" menu_gone $((X + $1))
}

# ---- A start that offers to recover an earlier session's changes ---------------------------

# A new board with a track across the middle (new_board_with_track 1 3)
# saved as "Main" in a new project PROJECT ("File", "Save As..."), then a
# second track down the view's right half (at RIGHTX), not saved:
# saved_then_changed PROJECT. The project is there once its first write is;
# a busy machine may still be writing the rest: it counts as saved once it
# holds still.
saved_then_changed() {
  new_board_with_track 1 3
  PROJECT=$1
  save_board_as "$PROJECT" Main
  settled() { cp "$PROJECT" "$WORK/saved.p3p" && sleep 0.5 && cmp -s "$PROJECT" "$WORK/saved.p3p"; }
  wait_for 50 "the saved project kept changing" settled
  echo "passed: a board with one track saved as $PROJECT"
  RIGHTX=$((VX + 3 * VW / 4))
  draw_track "$RIGHTX" $((VY + VH / 4)) "$RIGHTX" $((VY + 3 * VH / 4))
}

# The next start asks in a box captioned "Pelmora3" (its default button Yes).
start_asking() {
  "$PL3" >"$WORK/program.out" 2>&1 &
  PROGRAM_PID=$!
  n=0
  until window_named "^Pelmora3$"; do
    n=$((n + 1))
    [ $n -gt 300 ] && fail "the next start offered no recovery"
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  asking_painted() { box_face_painted "$(xdotool search --name "^Pelmora3$" 2>/dev/null | head -n 1)" 100; }
  within 100 asking_painted || echo "note: the recovery question was not seen painted"
}

# The next start asked, Enter answers Yes: the frame and then the recovered
# document's view (of the KIND named in a failure) on the screen; a busy
# machine takes a while. recover_with_yes KIND
recover_with_yes() {
  start_asking
  box=$(xdotool search --name "^Pelmora3$" | head -n 1)
  answer_box "$box" Return || fail "the recovery question stayed after Enter"
  wait_for 300 "the program did not start after the question" grep -q "Pelmora 3 (sdl)" "$WORK/program.out"
  wait_for 100 "no frame window on the screen" frame_found
  wait_for 100 "the splash stayed" no_window_named "^About Pelmora 3$"
  wait_for 100 "no $1 view after the recovery" view_shown
}

# ---- The bell ------------------------------------------------------------------------------------

# The server's bell heard by xkbevd, each ring a line in "$WORK/bells":
# watch_bells once the server runs, then bells_rung counts. BELLS is empty
# (and a note printed) where xkbevd is not installed.
watch_bells() {
  BELLS=
  if ! command -v xkbevd >/dev/null 2>&1; then
    echo "note: xkbevd is not installed; the bell is not checked"
    return 0
  fi
  BELLS="$WORK/bells"
  : >"$BELLS"
  printf 'Bell() shell "echo rang >>%s"\n' "$BELLS" >"$WORK/bells.cf"
  xkbevd -cfg "$WORK/bells.cf" >/dev/null 2>&1 &
  BELL_WATCHER=$!
}
bells_rung() { [ -n "${BELLS:-}" ] && wc -l <"$BELLS" || echo 0; }

# "Insert", "Pad..." in a PCB symbol (Alt and the menu's mnemonic, Return on
# its first line), the pad library LIBRARY through the open dialog and its
# first pad stack through the explorer: a pad then rides on the mouse.
# insert_pad_from LIBRARY
insert_pad_from() {
  alt_menu i Return
  wait_for 50 "\"Insert\", \"Pad...\" opened no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
  open_first_explorer_item_when_drawn
  wait_for 100 "the explorer stayed" explorer_gone
  focus_frame
}

# "Symbol", "Edit Pin Table..." of the symbol window in front: waits for the
# Pin Editor and sets PE (its window) and PE_X, PE_Y, PE_WIDTH, PE_HEIGHT.
open_pin_table() {
  alt_menu s p
  wait_for 100 "Edit Pin Table did not open the Pin Editor" window_named "^Pin Editor"
  PE=$(xdotool search --name "^Pin Editor" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$PE" | sed 's/^/PE_/')"
}
# A point of the Pin Editor as a fraction of its 471 x 292 face: pin_editor_at X Y.
pin_editor_at() { echo $((PE_X + PE_WIDTH * $1 / 471)) $((PE_Y + PE_HEIGHT * $2 / 292)); }
# The middle of a cell: column 0 Function, 1 Group, 2 Name, 3 Placed; row from 0.
pin_cell_at() {
  set -- "$1" "$2" 75 190 300 415
  eval "cx=\${$(($1 + 3))}"
  echo $((PE_X + PE_WIDTH * cx / 471)) $((PE_Y + 40 + 18 * $2))
}
# The Pin Editor's buttons by their text.
pin_editor_button() {
  case $1 in
    add) set -- $(pin_editor_at 52 271) ;;
    ok) set -- $(pin_editor_at 252 271) ;;
    cancel) set -- $(pin_editor_at 337 271) ;;
  esac
  xdotool mousemove "$1" "$2" click 1
}
# "Add Pins..." with a count: the caption counts the rows after.
add_pins_in_editor() {
  pin_editor_button add
  wait_for 100 "Add Pins did not open Add New Pins" window_focused "^Add New Pins$"
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for 50 "Add New Pins stayed" no_window_named "^Add New Pins$"
}
# File, Save As of a new library item: the library's path, then its name in
# the dialog CAPTION asks it with; waits for the library written:
# save_item_into LIBRARY NAME CAPTION.
save_item_into() {
  open_save_dialog
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no name asked for the item" window_focused "^$3$"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_for 50 "the name dialog stayed" no_window_named "^$3$"
  wait_for 50 "no library written" test -s "$1"
}
# Insert, Arc (centre) in a symbol's view: the centre at the view's middle,
# the radius R pixels east, then a sweep round by the south to the west
# (the mouse going through each twentieth of a turn), put down there.
draw_arc_east_south_west() {
  r=$1
  cx=$((VX + VW / 2)) cy=$((VY + VH / 2))
  choose_from_insert a
  xdotool mousemove "$cx" "$cy"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool mousemove $((cx + r)) "$cy"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  for step in 1 2 3 4 5 6 7 8 9 10; do
    set -- $(awk -v s="$step" -v r="$r" 'BEGIN { a = s * 3.14159265 / 10; printf "%d %d", r * cos(a), r * sin(a) }')
    xdotool mousemove $((cx + $1)) $((cy + $2))
    sleep 0.1
  done
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool key Escape
  sleep 0.3
}

# ---- Steps the package, part road, status and library item checks share --------------------------
# Each waits on what it looks for rather than on the clock.

# A saved file read back by its lister once its writer has let go of it: the
# lister's output into FILE, a poll's condition. read_back FILE LISTER...
read_back() {
  read_back_into=$1
  shift
  "$@" >"$read_back_into" 2>/dev/null
}
# The same, waited for: read_back_within TENTHS WHAT FILE LISTER... (fails
# with WHAT when the file never reads back whole).
read_back_within() {
  read_back_limit=$1 read_back_what=$2
  shift 2
  wait_for "$read_back_limit" "$read_back_what" read_back "$@"
}
# The frame (X Y WIDTH HEIGHT) changed against the screen marked before a
# step, and still: the step is drawn.
frame_settled() { settled_in "$X" "$Y" "$WIDTH" "$HEIGHT"; }
# File (the document's with "document"), New, then the submenu's item by its
# KEY ("a" Package, "s" Schematic, "p" PCB) once the submenu is drawn:
# new_from_file_menu KEY [document].
new_from_file_menu() {
  open_file_menu "${2:-}"
  mark_screen
  xdotool key n
  within 100 frame_settled || echo "note: the New submenu was not seen drawn"
  xdotool key "$1"
}
# A menu of the bar opened by Alt and its letter, then its item by KEY once
# the menu is drawn: alt_menu LETTER KEY.
alt_menu() {
  focus_frame
  mark_screen
  xdotool key "alt+$1"
  within 100 frame_settled || echo "note: the menu of alt+$1 was not seen drawn"
  xdotool key "$2"
}
# The explorer's list (EXPLORER) stepped by Down N more times after its first
# row, each step seen drawn, then opened by Return: explorer_open_row N.
explorer_open_row() {
  explorer_steps=0
  while [ "$explorer_steps" -lt "$1" ]; do
    mark_screen
    xdotool key Down
    within 30 settled_in "$E_X" "$E_Y" "$E_WIDTH" "$E_HEIGHT" || echo "note: Down was not seen in the explorer"
    explorer_steps=$((explorer_steps + 1))
  done
  xdotool key Return
}
# The package in the editor saved into LIBRARY as NAME through File, Save
# As, and read back (pl3_projectgen package) into "$WORK/package" once the
# library is whole: save_package_as LIBRARY NAME.
save_package_as() {
  open_save_dialog
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no name asked for the package" window_focused "^Save Package As$"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_for 50 "the name dialog stayed" no_window_named "^Save Package As$"
  read_back_within 100 "the saved package could not be read" "$WORK/package" "$PROJECTGEN" package "$1" "$2"
}
# F2 over the view of a library item (LIBRARY, its time of change before in
# LAST_SAVE): the item written, then read back whole by the check's own
# lister_of NAME into "$WORK/NAME": f2_save_and_list NAME.
f2_save_and_list() {
  focus_frame
  mouse_seen_at $((VX + VW - 30)) $((VY + 20))
  xdotool key F2
  saved_anew() { [ "$(stat -c %y "$LIBRARY")" != "$LAST_SAVE" ]; }
  wait_for 100 "F2 did not save the item into its library" saved_anew
  LAST_SAVE=$(stat -c %y "$LIBRARY")
  read_back_within 100 "the saved item could not be read" "$WORK/$1" lister_of
}
# An "Insert Symbol" dialog (DIALOG) whose list is drawn: its face changed
# against the screen marked before it opened, and still.
insert_symbol_drawn() {
  eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/IS_/')"
  settled_in "$IS_X" "$IS_Y" "$IS_WIDTH" "$IS_HEIGHT"
}

# With a polygon tool armed (a plane, a keepout) on the README's first board:
# three corners clicked below the board, and the mouse moved on, the entry
# going on with the point that follows it.
three_corners_below() {
  KX=$((VX + VW / 2)) KY=$((VY + VH - 80))
  click_at $((KX - 60)) "$KY"
  click_at $((KX + 60)) "$KY"
  click_at $((KX + 60)) $((KY + 30))
  xdotool mousemove $((KX - 20)) $((KY + 40))
}

# ---- A line bent by the 45-degree angle assist, its ghost against what a click stores ------------
# With the line tool armed in a symbol's view: a click at X Y, the mouse 112
# pixels right and 67 down, and a click there, then Escape. With the
# 45-degree assist the ghost runs straight to the right and then down at 45
# degrees; the click stores the straight leg and the ghost goes on from its
# end. The middle of the diagonal, shot before the click and after it, must
# be the same pixels: the corner the ghost showed is the one stored. With
# KEY (an xdotool key) pressed after the first click. Sets BENT_CHANGED, the
# pixels that differ there: bent_line_kept X Y [KEY].
bent_line_kept() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.4
  if [ -n "${3:-}" ]; then
    xdotool key "$3"
    sleep 0.4
  fi
  bent_x=$(($1 + 112)) bent_y=$(($2 + 67))
  mark_screen
  xdotool mousemove $((bent_x - 2)) $((bent_y - 2))
  sleep 0.3
  xdotool mousemove "$bent_x" "$bent_y"
  within 30 view_settled || echo "note: the ghost was not seen drawn"
  cp "$WORK/shot.png" "$WORK/bent_before.png"
  mark_screen
  xdotool click 1
  within 30 view_settled || echo "note: the stored leg was not seen drawn"
  cp "$WORK/shot.png" "$WORK/bent_after.png"
  BENT_CHANGED=$(changed_between "$WORK/bent_before.png" "$WORK/bent_after.png" $((bent_x - 46)) $((bent_y - 46)) 24 24)
  mark_screen
  xdotool key Escape
  within 30 view_settled || echo "note: the ghost was not seen dropped"
}

# ---- A library item's check --------------------------------------------------------------------

# "DRC", "Perform DRC" (Shift+F9) of the library item in front, the mouse
# over its view's top right corner: waits for its result and answers every
# box of it ("DRC Results" or "Perform DRC") with Return, then gives the
# keyboard back to the frame: check_library_item.
check_library_item() {
  focus_frame
  xdotool mousemove $((VX + VW - 30)) $((VY + 20))
  sleep 0.2  # a hand's pace
  xdotool key shift+F9
  wait_for 100 "Perform DRC showed no result" window_named "^DRC Results$|^Perform DRC$"
  while window_named "^DRC Results$|^Perform DRC$"; do
    answer_box "$(xdotool search --name "^DRC Results$|^Perform DRC$" | head -n 1)" Return
  done
  focus_frame
}

# The packaging pop-up F4 opens at X Y: its face (#F0F0F0) fills a box below
# and right of that point. A poll's condition: popup_below X Y.
popup_below() {
  shoot
  [ "$(count_colour $(($1 + 4)) $(($2 + 4)) 100 40 F0F0F0)" -gt 2000 ]
}

# ---- Pins of a schematic symbol in the Pin Editor and on a schematic ----------------------------

# In the Pin Editor opened by open_pin_table: TEXT typed into a cell over
# its in-place editor (a double click opens it): type_pin_cell COLUMN ROW TEXT.
type_pin_cell() {
  set -- $(pin_cell_at "$1" "$2") "$3"
  xdotool mousemove "$1" "$2"
  sleep 0.3  # a hand's pace before the double click
  xdotool click --repeat 2 --delay 80 1
  sleep 0.5  # the cell's editor opens
  xdotool type --delay 40 "$3"
  xdotool key Return
  sleep 0.3  # the editor closes, the cell keeps its text
}
# A row's Function chosen in its dropped list by the line LINE of the list
# (0 the empty line, 1 the first function): choose_pin_function ROW LINE.
choose_pin_function() {
  set -- $(pin_cell_at 0 "$1") "$2"
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click --repeat 2 --delay 80 1
  sleep 0.5
  mark_screen
  xdotool mousemove $((PE_X + PE_WIDTH * 140 / 471)) "$2" click 1
  wait_for 50 "the Function cell's arrow dropped no list" settled_in $((PE_X + 4)) $(($2 + 9)) $((PE_WIDTH * 150 / 471)) 40
  xdotool mousemove "$1" $(($2 + 11 + 18 * $3)) click 1
  sleep 0.5  # the choice goes into the cell
}
# The blobs of one colour in the view of the last screenshot, MIN to MAX
# pixels across both ways: their centres, one "x y" line (screen) each,
# sorted: colour_blobs RRGGBB MIN MAX.
colour_blobs() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+${VX}+${VY}" +repage -fill black +opaque "#$1" \
    -fill white -opaque "#$1" -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk -v x="$VX" -v y="$VY" -v min="$2" -v max="$3" '$NF ~ /255,255,255|gray\(255\)|white/ {
           split($2, g, /[x+]/); if (g[1] < min || g[1] > max || g[2] < min || g[2] > max) next
           split($3, c, ","); printf "%d %d\n", x + c[1] + 0.5, y + c[2] + 0.5 }' | sort -n
}
# The red hot-spot squares of loose pin and wire ends in a schematic view, 4
# to 12 pixels across (as a zoomed-out page draws them).
loose_ends() { colour_blobs FF0000 4 12; }
# Pixels in the locators' text colour (olive) of the 40 by 16 pixels left of
# a pin end (where the name of a pin put down by the editor stands), or right
# of it (its number): pin_text_ink X Y left|right.
pin_text_ink() {
  if [ "$3" = left ]; then set -- $(($1 - 44)) $(($2 - 8)); else set -- $(($1 + 4)) $(($2 - 8)); fi
  count_colour "$1" "$2" 40 16 808000
}

# ---- A netlist's parts mapped and placed ------------------------------------------------------

# The library LIBRARY chosen in the open dialog, then the explorer's row:
# pick_from_library ROW (rows from 0 in the README's parts library: CAP
# symbol, CAP package, CAP footprint, RES symbol, RES package, RES footprint,
# as the explorer lists them).
pick_from_library() {
  within 50 window_focused "^Open$" || return 1
  xdotool type --delay 10 "$LIBRARY"
  xdotool key Return
  within 50 window_named "^Exploring " || return 1
  sleep 0.6
  EXPLORER=$(xdotool search --name "^Exploring " | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$EXPLORER" | sed 's/^/E_/')"
  xdotool mousemove $((E_X + 233)) $((E_Y + 57 + 16 * $1)) click 1
  sleep 0.3
  xdotool key Return
  within 50 explorer_gone
}
# "s" over the board opens "Insert Symbol" (sets D, D_X, D_Y, D_WIDTH, D_HEIGHT);
# insert_symbol_row N selects the list's row N (from 0); map_from_library ROW
# maps it ("Map...") to the library's row; place_at X Y puts it ("Place") on
# the mouse and down with a click there.
open_insert_symbol() {
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  sleep 0.3
  xdotool key s
  within 100 window_named "^Insert Symbol$" || fail "\"s\" over the board opened no \"Insert Symbol\""
  find_dialog "^Insert Symbol$"
}
insert_symbol_row() {
  xdotool mousemove $((D_X + 24)) $((D_Y + 61 + 16 * $1)) click 1
  sleep 0.3
}
map_from_library() {
  xdotool mousemove $((D_X + 51)) $((D_Y + 235)) click 1
  pick_from_library "$1" || fail "\"Map...\" offered no library"
  sleep 0.4
}
place_at() {
  xdotool mousemove $((D_X + 313)) $((D_Y + 274)) click 1
  within 50 window_gone "^Insert Symbol$" || fail "\"Place\" left \"Insert Symbol\" open"
  focus_frame
  click_at "$1" "$2"
}
# The README's step 9 on a board of its netlist: C1 mapped to CAP and R1 to
# RES, R2 too ("Map all" answered Yes); R1 and R2 placed side by side TOP
# pixels below the view's top, C1 a hundred pixels below between them:
# place_first_design_parts TOP.
place_first_design_parts() {
  open_insert_symbol
  map_from_library 2
  insert_symbol_row 1
  map_from_library 5
  within 50 window_named "^Symbol Assignation$" || failed "no question whether R2 takes R1's footprint too"
  xdotool key Return
  within 50 window_gone "^Symbol Assignation$" || fail "the question stayed"
  place_at $((VX + 110)) $((VY + $1))
  open_insert_symbol
  insert_symbol_row 1
  place_at $((VX + 230)) $((VY + $1))
  open_insert_symbol
  insert_symbol_row 0
  place_at $((VX + 170)) $((VY + $1 + 100))
}

# ---- Library boxes: what a question box says -------------------------------------------------

# Lines of dark text in the box BOX: rows of its face holding ink, counted
# from the top down to its buttons.
text_lines() {
  eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/B_/')"
  shoot
  convert "$WORK/shot.png" -crop "$((B_WIDTH - 20))x$((B_HEIGHT - 44))+$((B_X + 10))+$((B_Y + 4))" +repage \
    -colorspace Gray -threshold 50% -negate -scale "1x$((B_HEIGHT - 44))!" -threshold 1% txt:- 2>/dev/null |
    awk -F'[ ,:]+' 'NR > 1 { ink = ($0 ~ /#FFFFFF|gray\(255\)|white/); if (ink && !last) n++; last = ink } END { print n + 0 }'
}

# The library of pl3_projectgen footprint (the pad stack "Round" and the
# footprint "SOIC6") written to LIBRARY ("$WORK/Parts.p3l") and listed by our
# reader into "$WORK/before" (library_items NAME lists it again into
# "$WORK/NAME"). Needs PROJECTGEN.
footprint_library() {
  LIBRARY="$WORK/Parts.p3l"
  "$PROJECTGEN" footprint "$LIBRARY" SOIC6 >/dev/null || fail "no footprint library written"
  library_items before
  echo "before:"
  sed 's/^/  /' "$WORK/before"
}
library_items() { "$PROJECTGEN" items "$LIBRARY" >"$WORK/$1" || fail "the library could not be read"; }
# Dark pixels (text and icons) in a part of the frame: tree_ink x y w h.
tree_ink() {
  convert "$WORK/shot.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace Gray -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
# The Workspace tree shows the footprint library's row and its two items' rows below it.
library_rows_shown() {
  shoot
  [ "$(tree_ink 4 44 180 16)" -gt 30 ] && [ "$(tree_ink 20 61 160 16)" -gt 20 ] && [ "$(tree_ink 20 78 160 16)" -gt 20 ]
}

# ---- A schematic of pl3_projectgen packagesymbol, and its packaging pop-up --------------------

# The layout the writer printed into "$WORK/layout": sets ZOOM, ORIGINX and
# ORIGINY (the saved view) and SYMBOLX SYMBOLY (the symbol's top edge).
read_symbol_layout() {
  read -r _ ZOOM ORIGINX ORIGINY <<EOL
$(grep '^view ' "$WORK/layout")
EOL
  read -r _ SYMBOLX SYMBOLY <<EOL
$(grep '^symbol ' "$WORK/layout")
EOL
  [ -n "${SYMBOLY:-}" ] || fail "the test project does not hold the symbol expected"
}
# The packaging pop-up's face (#F0F0F0) filling a box below and right of
# the mouse at SX SY.
popup_shown() {
  shoot
  [ "$(count_colour $((SX + 4)) $((SY + 4)) 100 50 F0F0F0)" -gt 2500 ]
}
popup_gone() { ! popup_shown; }
# The schematic PROJECT (item ITEM) the writer made, its symbol listed
# unpackaged (or under DESIGNATOR when given) in "$WORK/listing.0", opened
# through the explorer on a private server started here; sets SX SY, the
# symbol's top edge on the screen: open_unpackaged_symbol [DESIGNATOR].
open_unpackaged_symbol() {
  read_symbol_layout
  list_design "$WORK/listing.0"
  grep -q "^symbol ${1:--} 1 " "$WORK/listing.0" || fail "the symbol is not listed as ${1:-unpackaged}"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
  SX=$(sx "$SYMBOLX") SY=$(sy "$SYMBOLY")
  echo "view ${VW}x${VH} at $VX,$VY; the symbol's top edge at $SX,$SY"
}

# ---- Busy processors -----------------------------------------------------------------------------

# A machine kept busy by other work, as a session's end may find it: N loops
# that never sleep, each kept to processor CPU, started by start_busy_loops
# N CPU and ended by stop_busy_loops. They are not the check's jobs (its
# last wait does not wait for them), and each ends by itself once the check
# has ended. False, with a note, where taskset is not installed.
start_busy_loops() {
  command -v taskset >/dev/null 2>&1 || { echo "note: taskset is not installed; no busy loops"; return 1; }
  BUSY_PIDS_FILE="$WORK/busy_pids"
  n=0
  while [ "$n" -lt "$1" ]; do
    # shellcheck disable=SC2016
    (taskset -c "$2" sh -c 'echo $$ >>"$2"; while kill -0 "$1" 2>/dev/null; do :; done' busy $$ "$BUSY_PIDS_FILE" &)
    n=$((n + 1))
  done
  wait_for 50 "the busy loops did not start" busy_loops_running "$1"
}
busy_loops_running() { [ "$(wc -l <"$BUSY_PIDS_FILE" 2>/dev/null || echo 0)" -ge "$1" ]; }
stop_busy_loops() {
  [ -s "${BUSY_PIDS_FILE:-}" ] || return 0
  # shellcheck disable=SC2046
  kill $(cat "$BUSY_PIDS_FILE") 2>/dev/null
  rm -f "$BUSY_PIDS_FILE"
}
# Every thread of process PID kept to processor CPU: pin_to_core PID CPU.
pin_to_core() { taskset -a -p -c "$2" "$1" >/dev/null 2>&1 || fail "process $1 could not be kept to processor $2"; }
# The last processor this check may use, for the busy loops and the program.
last_core() { taskset -c -p $$ 2>/dev/null | sed 's/.*: //; s/.*[,-]//'; }
# kill -SIGNAL (TERM or HUP), as a session's end sends it, allowing the
# program SECONDS (times the suite's factor) to end with 0, asking nothing;
# sets ENDED_MS to how long it took. WHEN names the moment in a failure:
# end_by_signal SIGNAL SECONDS WHEN.
end_by_signal() {
  signalled=$(date +%s%N)
  kill -"$1" "$PROGRAM_PID"
  wait_for $(($2 * 10)) "the program did not end within $2 seconds of SIG$1 $3" program_ended
  ENDED_MS=$((($(date +%s%N) - signalled) / 1000000))
  wait "$PROGRAM_PID"
  rc=$?
  PROGRAM_PID=
  [ $rc -eq 0 ] || fail "the program ended with $rc after SIG$1 $3 ($ENDED_MS ms)"
}

# ---- A footprint's pads by Pad Matrix, and a netlist brought onto a board ---------------------

# In the "Pad Matrix" dialog (its window DIALOG, "..." after the units next
# by Tab): the first pad stack of the pad library LIBRARY chosen through the
# open dialog and the explorer, the dialog then given the keyboard back:
# pad_matrix_stack_from LIBRARY DIALOG.
pad_matrix_stack_from() {
  xdotool key Tab
  sleep 0.2  # "..." takes the focus
  xdotool key space
  wait_for 50 "no open dialog for the pad stack" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
  wait_for 50 "no explorer for the pad stack" window_named "^Exploring "
  EXPLORER=$(xdotool search --name "^Exploring " 2>/dev/null | head -n 1)
  focus_window "$EXPLORER"
  within 100 explorer_ready || echo "note: the explorer's list was not seen ready for keys"
  xdotool key Down
  sleep 0.2  # the row is selected before Return
  xdotool key Return
  wait_for 50 "the explorer stayed" explorer_gone
  # The dialog takes the keyboard back: focus_window waits until it holds it.
  focus_window "$2"
}
# On a board: "Nets", "Import Net" of the netlist NETLIST, and the import's
# log closed by Enter (hidden, not destroyed): import_net_and_close_log NETLIST.
import_net_and_close_log() {
  import_net_from_menu "$1"
  find_dialog "^Net Import Progress$"
  xdotool key Return
  import_log_hidden() { ! xdotool search --onlyvisible --name "^Net Import Progress$" 2>/dev/null | grep -q .; }
  wait_for 100 "the import log stayed" import_log_hidden
}

# ---- A schematic's check with its loose ends marked ---------------------------------------------

# In the schematic just opened: "Config" (the second item of a maximised
# schematic's bar), "DRC Widows & Orphans", "On" (the bar keeps the keyboard
# after a sub-menu's choice), then the last page shown by End:
# widows_and_orphans_on_last_page.
widows_and_orphans_on_last_page() {
  choose_from_menu 71 Config w
  xdotool key Return
  wait_for 50 "the Config menu stayed after \"On\"" menu_gone $((X + 71))
  xdotool key Escape
  # The view draws its cross-hair once the keys before have been taken.
  focus_frame
  mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
  view_changes 50 "End did not show the last page" xdotool key End
}
# The schematic checked by Shift+F9 over the view, and "Check DRC" closed
# by Escape once it is up: check_schematic_and_close.
check_schematic_and_close() {
  focus_frame
  mouse_seen_at $((VX + VW / 2)) $((VY + VH / 2))
  xdotool key shift+F9
  wait_for 100 "Shift+F9 opened no \"Check DRC\" dialog" window_named "^Check DRC$"
  find_dialog "^Check DRC$"
  focus_window "$D"
  xdotool key Escape
  wait_for 50 "\"Check DRC\" stayed after Escape" window_gone "^Check DRC$"
}

# ---- Wires of a saved schematic's listing ------------------------------------------------------

# Some wire of the listing "$WORK/FILE" ends at the point: wire_ends_at FILE X Y.
wire_ends_at() {
  awk -v a="$2 $3" '$1 == "wire" && ($2 " " $3 == a || $4 " " $5 == a) { found = 1 } END { exit !found }' "$WORK/$1"
}

# ---- A step's result read from the saved design ----------------------------------------------
# What a click or a key did, read from the saved design rather than after a
# guessed pause: the open document saved ("File", "Save") and listed
# (list_design) into "$WORK/NAME", again and again until COMMAND holds or
# TENTHS of a second (times WAIT_SCALE) have passed; 1 then, the last
# listing kept for the checks to judge: saved_showing TENTHS NAME COMMAND...
saved_showing() {
  showing_limit=$1 showing_file=$WORK/$2
  shift 2
  within "$showing_limit" saved_and_shows "$showing_file" "$@"
}
saved_and_shows() {
  shows_file=$1
  shift
  save_open_board_again
  list_design "$shows_file"
  "$@"
}

# ---- Openings the checks share: a schematic from the parts library, a menu, a dialog by its key,
# ---- a new package with its functions
# pl3_projectgen's schematic MODE ("firstschematic", "walkschematic") drawn
# from a parts library written anew, in "$WORK/FILE" (PROJECT, item
# Circuit), what the tool printed in "$WORK/layout", listed in
# "$WORK/listing.0"; sets ZOOM, ORIGINX and ORIGINY (the view page 1 is
# saved with): write_parts_schematic MODE FILE.
write_parts_schematic() {
  PROJECT="$WORK/$2" ITEM=Circuit
  # Written anew: a check may have written a library of that name before.
  "$PROJECTGEN" --replace parts "$WORK/Parts.p3l" >/dev/null || fail "the parts library could not be written"
  "$PROJECTGEN" "$1" "$PROJECT" "$ITEM" "$WORK/Parts.p3l" >"$WORK/layout" ||
    fail "the test project could not be written"
  set -- $(grep '^view ' "$WORK/layout")
  ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
  [ -n "$ORIGINY" ] || fail "the test project does not hold the view expected"
  list_design "$WORK/listing.0"
}
# The same, opened through the explorer on a private server (the view's
# place set): open_parts_schematic MODE FILE.
open_parts_schematic() {
  write_parts_schematic "$@"
  start_xvfb
  start_program
  open_through_explorer "$PROJECT"
}
# The menu of the menu bar's item AT pixels right of the frame's left edge,
# opened by a click and waited for until drawn: open_bar_menu AT NAME.
open_bar_menu() {
  focus_frame
  xdotool mousemove $((X + $1)) $((Y + 9)) click 1
  wait_for 150 "the $2 menu did not open" menu_shown $((X + $1))
}
# A dialog opened by KEY with the mouse over X Y of the view (once the view
# has seen it there), waited for and given the keyboard (D, D_X, D_Y):
# dialog_by_key X Y KEY TITLE.
dialog_by_key() {
  focus_frame
  mouse_seen_at "$1" "$2"
  xdotool key "$3"
  find_dialog "$4"
  focus_window "$D"
}
# "Tools", "Edit Function Table..." of the open package: the Function Table
# Editor waited for, TABLE and its place T_X T_Y.
open_function_table() {
  open_bar_menu 126 Tools
  xdotool key f
  wait_for 50 "no Function Table Editor" window_named "^Function Table Editor$"
  TABLE=$(xdotool search --name "^Function Table Editor$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$TABLE" | sed 's/^/T_/')"
}
# A private server, the program, "New Package" with a grid of ROWS pins,
# and the FUNCTIONS put into its function table: open_new_package ROWS
# FUNCTIONS...
open_new_package() {
  start_xvfb
  start_program
  new_package
  package_grid_shown "$1"
  shift
  add_package_functions "$@"
}
