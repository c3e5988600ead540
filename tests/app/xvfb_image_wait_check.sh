#!/bin/sh
# The wait for a stopped image decoder, on a private X server, checked by the
# pixels of screenshots: in a new PCB symbol with a line drawn across it,
# "Import Vectorized Bitmap" takes a PNG, which starts the session's image
# decoder (a child of the program, "pl3-image-decoder"); the decoder is
# stopped (SIGSTOP) and a second PNG chosen. While the program waits, its
# frame repaints: widened by 120 pixels, the frame's new strip is drawn in
# the colour of its menu bar;
# after a second a box "Please wait" stands, painted, and Escape ends the
# wait at once: the box goes, no box refuses the file, the stopped decoder is
# ended, and the next PNG chosen is taken by a fresh decoder and vectorised
# on OK. The decoder stopped again, a third PNG chosen, kill -TERM during
# that wait ends the program within five seconds with status 0, the symbol
# in a backup.
#   usage: xvfb_image_wait_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_image_wait_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_image_wait_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
command -v pgrep >/dev/null 2>&1 || { echo "skipped: pgrep is not installed"; exit 77; }

# A 40 x 20 black bar on a white 60 x 30 picture, and copies of it under
# other names (a file chosen again is decoded again).
convert -size 60x30 xc:white -fill black -draw "rectangle 10,5 49,24" "$WORK/bar.png" || fail "convert made no picture"
for name in second third fourth; do cp "$WORK/bar.png" "$WORK/$name.png"; done

start_xvfb
start_program
new_empty_pcb_symbol
# A line across the symbol ("Insert", "Straight Line"): a change that only a
# backup keeps.
draw_line_across_symbol
passed "a line was drawn across the new symbol"

# The program's image decoder ("pl3-image-decod", as the kernel cuts its name).
decoder() { pgrep -P "$PROGRAM_PID" -x pl3-image-decod | head -n 1; }
decoder_runs() { [ -n "$(decoder)" ]; }
WAIT_BOX="^Please wait$"
# The wait's box at its place, its face and its text drawn (D and D_*).
wait_box_painted() { box_face_painted "$(xdotool search --name "$WAIT_BOX" 2>/dev/null | head -n 1)" 100; }
# The import dialog painted and still (D and D_*): its keys are taken.
dialog_settled() { box_face_painted "$IMPORT_DIALOG" 200 && region_still "$D_X" "$D_Y" "$D_WIDTH" "$D_HEIGHT"; }
# "Browse..." of the dialog clicked once it stands painted, as a person
# does (its key is lost now and then on a busy machine), and the path
# typed: click_browse PATH.
click_browse() {
  wait_for 100 "the import dialog is not drawn" dialog_settled
  xdotool mousemove $((D_X + 360)) $((D_Y + 17))
  sleep 0.2  # a hand's pace: the mouse comes to rest before the click
  xdotool click 1
  wait_for 50 "no open dialog from a click on Browse..." window_focused "^Open$"
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 50 "the open dialog stayed" no_window_named "^Open$"
}
# The decoder started for the first image, then stopped, and another image
# chosen: the program waits for it.
wait_on_stopped_decoder() {
  open_bitmap_import
  click_browse "$1"
  wait_for 100 "no image decoder runs after an image was read" decoder_runs
  STOPPED=$(decoder)
  kill -STOP "$STOPPED"
  click_browse "$2"
}

wait_on_stopped_decoder "$WORK/bar.png" "$WORK/second.png"
passed "the decoder ($STOPPED) runs on after the first image, and waits stopped on the second"

# The frame widened during the wait: its new strip under the menu bar's row
# is drawn in the menu bar's colour while the wait goes on (the stopped
# decoder still there: the wait's time limit would end it).
frame_found
shoot
MENU=$(pixel_colour $((X + WIDTH - 20)) $((Y + 8)))
[ -n "$MENU" ] || fail "no colour of the menu bar"
xdotool windowsize "$FRAME" $((WIDTH + 120)) "$HEIGHT"
strip_drawn() {
  shoot
  [ "$(count_colour $((X + WIDTH + 10)) $((Y + 2)) 100 14 "$MENU")" -gt 1000 ] && kill -0 "$STOPPED" 2>/dev/null &&
    [ -z "$(refusal_box)" ]
}
within 100 strip_drawn || fail "the frame did not repaint its new strip during the wait ($MENU wanted)"
passed "the frame repainted during the wait: its new strip is drawn in $MENU"

wait_for 100 "no \"Please wait\" box during the wait" window_named "$WAIT_BOX"
within 100 wait_box_painted || fail "the \"Please wait\" box is not painted"
passed "after a second the box \"Please wait\" stands, painted (${D_WIDTH}x${D_HEIGHT})"
kill -0 "$STOPPED" 2>/dev/null || fail "the stopped decoder is gone before Escape"

focus_window "$D"
xdotool key Escape
wait_for 50 "the wait went on after Escape" window_gone "$WAIT_BOX"
stopped_gone() { ! kill -0 "$STOPPED" 2>/dev/null; }
wait_for 50 "the stopped decoder was left after Escape" stopped_gone
# The dialog back in the loop: painted again where the box stood, and still.
wait_for 100 "the dialog was not painted again after the wait" dialog_settled
[ -z "$(refusal_box)" ] || fail "a box refused the file after Escape"
window_named "^Import Vectorized Bitmap$" || fail "the dialog went with the wait"
program_ended && fail "the program ended"
passed "Escape ended the wait: the box went, the stopped decoder was ended, no box refused the file"

# A fresh decoder takes the next image; OK vectorises it.
# The dialog's "File:" field (60 pixels in, 8 down), as it stands before.
FILE_FIELD="255x17+$((D_X + 60))+$((D_Y + 8))"
convert "$WORK/shot.png" -crop "$FILE_FIELD" +repage "$WORK/field0.png"
click_browse "$WORK/third.png"
wait_for 100 "no decoder took the next image" decoder_runs
[ "$(decoder)" != "$STOPPED" ] || fail "the stopped decoder took the next image"
# The decoded image's path written in the field, no wait's box, the dialog still.
field_shows_next() {
  no_window_named "$WAIT_BOX" && dialog_settled || return 1
  convert "$WORK/shot.png" -crop "$FILE_FIELD" +repage "$WORK/field1.png"
  differ=$(compare -metric AE "$WORK/field0.png" "$WORK/field1.png" null: 2>&1)
  [ "${differ%% *}" -gt 20 ] 2>/dev/null
}
within 100 field_shows_next || fail "the dialog does not show the next image's path"
[ -z "$(refusal_box)" ] || fail "the next image was refused after the wait"
focus_window "$IMPORT_DIALOG"
xdotool key Tab Tab Tab Tab Tab Return
wait_for 50 "the dialog stayed after OK" window_gone "^Import Vectorized Bitmap$"
passed "a fresh decoder ($(decoder)) took the next image, and OK vectorised it"

# The session's end during a wait on a stopped decoder: the program ends at
# once with 0, the changed symbol in a backup.
wait_on_stopped_decoder "$WORK/fourth.png" "$WORK/second.png"
wait_for 100 "no \"Please wait\" box during the second wait" window_named "$WAIT_BOX"
end_by_sigterm "while the window waits for a stopped image decoder"
backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }
[ -n "$(backups)" ] || fail "no backup of the changed symbol after SIGTERM"
passed "SIGTERM during the wait ended the program with 0, the symbol in a backup"
finish_checks
