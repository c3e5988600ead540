#!/bin/sh
# The datasheet library's dialogs on the real-window backend: "Configure"
# shown by ConfigureDatasheet, typed into and saved; then a look-up of a
# missing entry, the question answered Yes with Enter, "Add Datasheet" shown
# with the attribute, a file name typed, OK, the entry stored and the file
# handed to the desktop's opener (a stand-in on PATH that records it). The
# screenshots are checked by their pixels: the dialogs show white edit boxes
# on their face, and typed text darkens them.
#   usage: xvfb_dalvery_check.sh PATH_TO_dalvery_screen_host [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, ImageMagick or the
# MariaDB server missing).
set -u
HOST=${1:?usage: xvfb_dalvery_check.sh PATH_TO_dalvery_screen_host [OUTPUT_DIR]}
OUT=${2:-.}
SHOT=xvfb_dalvery_check.png
. "$(dirname "$0")/../app/xvfb_support.sh"
start_xvfb

# The count of pure white pixels of a window's screenshot (kept in shot.png).
white_pixels() {
  import -window "$1" "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" -fill black +opaque white -fill white -opaque white -format "%[fx:int(mean*w*h+0.5)]" info:
}
window_id() { xdotool search --name "$1" 2>/dev/null | head -n 1; }
# Waits for the window titled $1 (400 tenths at most), then sets WIN to it
# and WHITE to its count of white pixels.
dialog_shown() {
  wait_for 400 "$1 did not show" window_named "^$1\$"
  WIN=$(window_id "^$1\$")
  sleep 0.5
  WHITE=$(white_pixels "$WIN") || fail "no screenshot of $1"
}
focus() {
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.2
}
host_said() { grep -q "$1" "$WORK/host.out"; }
host_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
start_host() {
  "$HOST" "$@" >"$WORK/host.out" 2>&1 &
  PROGRAM_PID=$!
}
finish_host() {
  wait_for 300 "the host did not end" host_ended
  wait "$PROGRAM_PID"
  rc=$?
  PROGRAM_PID=
  [ $rc -eq 77 ] && { cat "$WORK/host.out"; exit 77; }
  [ $rc -eq 0 ] || fail "the host ended with $rc: $(cat "$WORK/host.out")"
}

# ---- Configure ----
start_host configure
dialog_shown Configure
empty=$WHITE
# Four empty edit boxes of about 195 x 18 pixels each.
[ "$empty" -gt 8000 ] && passed "Configure shows its four white edit boxes ($empty white pixels)" ||
  failed "Configure shows too little white for four edit boxes ($empty)"
focus "$WIN"
xdotool type --delay 30 "dbhost"
xdotool key Tab
xdotool type --delay 30 "ann"
sleep 0.5
typed=$(white_pixels "$WIN") || fail "no second screenshot of Configure"
[ "$typed" -lt $((empty - 40)) ] && passed "the typed texts show in the edit boxes ($empty -> $typed white pixels)" ||
  failed "the typed texts do not show ($empty -> $typed white pixels)"
xdotool key Return
finish_host
host_said "^result 1$" && passed "OK ended Configure with 1" || failed "Configure's result: $(cat "$WORK/host.out")"
host_said "^MySQL_Server=dbhost$" && host_said "^MySQL_User=ann$" && host_said "^MySQL_Password=$" &&
  passed "OK wrote the settings typed" || failed "the settings read back: $(cat "$WORK/host.out")"

# ---- A missing entry added through "Add Datasheet" ----
mkdir -p "$WORK/Sheets/sub" "$WORK/bin"
: >"$WORK/Sheets/sub/a.pdf"
cat >"$WORK/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$WORK/opened"
OPENER
chmod +x "$WORK/bin/xdg-open"
folder="C:$(printf '%s' "$WORK/Sheets" | tr '/' '\\')"
PATH="$WORK/bin:$PATH" start_host lookup "$folder" LM317
dialog_shown Datasheet
focus "$WIN"
xdotool key Return
dialog_shown "Add Datasheet"
shown=$WHITE
# The Filename box is white and empty; the attribute's box is read-only.
[ "$shown" -gt 2000 ] && passed "Add Datasheet shows its Filename box ($shown white pixels)" ||
  failed "Add Datasheet shows too little white ($shown)"
focus "$WIN"
xdotool key Tab
xdotool type --delay 30 'sub\a.pdf'
sleep 0.5
typed=$(white_pixels "$WIN") || fail "no second screenshot of Add Datasheet"
[ "$typed" -lt $((shown - 30)) ] && passed "the file name shows as typed ($shown -> $typed white pixels)" ||
  failed "the file name does not show ($shown -> $typed white pixels)"
xdotool key Return
finish_host
host_said "^result 1$" && passed "the look-up ended with 1" || failed "the look-up's result: $(cat "$WORK/host.out")"
host_said '^row LM317|sub\\a.pdf$' && passed "the entry was stored relative to the folder" ||
  failed "the rows stored: $(cat "$WORK/host.out")"
poll_for 50 test -s "$WORK/opened"
grep -qx "$WORK/Sheets/sub/a.pdf" "$WORK/opened" 2>/dev/null && passed "the file went to the desktop's opener" ||
  failed "the opener was given: $(cat "$WORK/opened" 2>/dev/null)"
finish_checks
