#!/bin/sh
# The session's end on a private X server, as at a logout: a board is drawn
# and saved as a user does it ("File", "New", "New PCB...", "Straight Track",
# "Save As..."), a second track is drawn and not saved, and kill -TERM with the
# "File" menu open ends the program within five seconds with status 0, without
# a question; the
# project is as saved and the work lies in a backup. The next start asks
# "Recover the unsaved changes of ...?" in a box captioned "Pelmora3"; a
# SIGTERM while it is up ends the program as well, keeping the backup. Enter
# (Yes) opens the board with both tracks, its title marked "(Recovered)" (the
# "&Window" menu lists the document by its title: that entry is wider by the
# mark than before the kill; so is its tab), and "File", "Save" writes both
# tracks into the project and clears the backup; the tab then reads as before
# the kill and the title has lost the mark. A library item comes back
# the same way: a new PCB symbol with a line, never saved, is offered after
# SIGTERM and opens with its line, its title marked "(Recovered)". Three new
# PCB symbols, each with a line, are asked about one by one at the next
# start, each question naming its own (no two read alike).
#   usage: xvfb_session_end_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it is there and newer than the first.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_session_end_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_session_end_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_session_end_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }

# The "&Window" menu opened (Alt+W), shot and closed: the dark (text) pixels
# of its last entry, the one document's title ("1 <title>", the ninth row of
# the drop-down below the item "Window"), from LEFT pixels right of the
# frame's edge, WIDE pixels wide (by default the part of the row where a
# board's title goes on).
# window_menu_title [LEFT WIDE]
window_menu_title() {
  left=${1:-462} wide=${2:-$((WIDTH - 464))}
  focus_frame
  xdotool key alt+w
  sleep 0.8
  import -window root "$WORK/window_menu.png" 2>/dev/null
  [ -n "${XVFB_SHOTS:-}" ] && cp "$WORK/window_menu.png" "$XVFB_SHOTS/window_menu_$(date +%s%N).png"
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  sleep 0.3
  convert "$WORK/window_menu.png" -crop "${wide}x16+$((X + left))+$((Y + 186))" +repage -colorspace Gray \
    -threshold 60% -negate -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

start_xvfb
start_program

saved_then_changed "$WORK/Session.p3p"
shoot
right=$(count_colour $((RIGHTX - 20)) $((VY + VH / 4)) 40 $((VH / 2)) "$colour")
[ "$right" -gt 50 ] || fail "the second track is not drawn ($right pixels)"
TAB_BEFORE=$(tab_bar_width)
before=$(window_menu_title)
[ "${before:-0}" -gt 100 ] || fail "no document entry in the Window menu ($before text pixels)"
echo "passed: a second track drawn and not saved (the title in the Window menu: $before text pixels)"

# kill -TERM, as a session's end sends it, while the user has the File menu
# open: no question, status 0 within five seconds.
open_file_menu
end_by_sigterm "with a changed board and a menu open"
cmp -s "$PROJECT" "$WORK/saved.p3p" || fail "the project changed at SIGTERM"
[ -n "$(backups)" ] || fail "SIGTERM left no backup"
echo "passed: SIGTERM ended the program with 0, the project as saved, a backup written: $(backups | head -n 1)"

# A session that ends while the question is up, nobody there to answer: the
# box's own loop hears SIGTERM, the program ends with 0 within five seconds,
# and the backup stays for the next start.
backup=$(backups | head -n 1)
cp "$backup" "$WORK/backup.p3b"
start_asking
shoot
end_by_sigterm "during the question"
cmp -s "$backup" "$WORK/backup.p3b" || fail "the backup did not stay as it was"
echo "passed: SIGTERM while the recovery question was up ended the program with 0 and kept the backup"

recover_with_yes board
sleep 1
echo "passed: the next start asked about the backup, and Enter answered Yes"

find_view
[ "$(count_colour $((RIGHTX - 20)) $((VY + VH / 4)) 40 $((VH / 2)) "$colour")" -gt 50 ] ||
  fail "the recovered board lacks the unsaved track"
[ "$(count_colour "$VX" "$VY" $((VW / 2)) "$VH" "$colour")" -gt 50 ] ||
  fail "the recovered board lacks the saved track"
after=$(window_menu_title)
[ "$after" -gt $((before + 80)) ] ||
  fail "the Window menu's entry did not grow by \"(Recovered)\" ($before -> $after text pixels)"
echo "passed: the board came back with both tracks, its title marked \"(Recovered)\" ($before -> $after text pixels)"
# The document's tab, the one title a maximised document shows, says so too.
shoot
TAB_RECOVERED=$(tab_bar_width)
[ "${TAB_RECOVERED:-0}" -gt $((${TAB_BEFORE:-0} + 40)) ] ||
  fail "the recovered board's tab does not show \"(Recovered)\" (tab bar $TAB_BEFORE -> $TAB_RECOVERED pixels wide)"
echo "passed: the recovered board's tab is marked \"(Recovered)\" (tab bar $TAB_BEFORE -> $TAB_RECOVERED pixels wide)"

# File, Save: into the project, unasked; the backup goes.
open_file_menu document
xdotool key s
sleep 1.5
list_tracks "$PROJECT" Main
[ "$(track_count)" -eq 2 ] || fail "the project holds $(track_count) tracks after Save, not 2"
[ -z "$(backups)" ] || fail "Save left the backup: $(backups)"
echo "passed: Save wrote both tracks into the project and cleared the backup"
# Saved, the board is no longer a recovered one: its tab reads as before the
# kill, and its title in the Window menu loses the mark.
saved_tab() { shoot && [ "$(tab_bar_width)" = "$TAB_BEFORE" ]; }
within 30 saved_tab ||
  fail "after Save the board's tab still shows \"(Recovered)\" (tab bar $TAB_BEFORE -> $(tab_bar_width) pixels wide)"
echo "passed: after Save the board's tab reads as before the kill ($TAB_BEFORE pixels wide)"
saved=$(window_menu_title)
[ "${saved:-0}" -gt 100 ] && [ "$saved" -lt $((after - 80)) ] ||
  fail "after Save the Window menu's entry still shows \"(Recovered)\" ($after -> $saved text pixels)"
echo "passed: after Save the title has lost \"(Recovered)\" ($after -> $saved text pixels)"

open_file_menu document
xdotool key x
wait_for_exit
echo "passed: Exit after saving ended the program with 0"

# A library item comes back as a board does: a new PCB symbol ("File",
# "New", "New PCB Symbol...") with a line drawn across it ("Insert",
# "Straight Line"), never saved, is in a backup after SIGTERM; the next start
# asks about it, and Yes shows the symbol with its line, its title marked
# "(Recovered)".
start_program
new_empty_pcb_symbol
choose_from_insert l
click_track $((VX + VW / 5)) "$MIDY" $((VX + 4 * VW / 5)) "$MIDY"
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.5
drawn=$(drawn_pixels)
[ "$drawn" -gt 100 ] || fail "no line drawn in the symbol ($drawn pixels)"
# The symbol's title in the Window menu (below "Window" of a symbol's menu
# bar), left of the panes' text.
before=$(window_menu_title 352 178)
[ "${before:-0}" -gt 100 ] || fail "no symbol entry in the Window menu ($before text pixels)"
end_by_sigterm "with a changed PCB symbol"
[ -n "$(backups)" ] || fail "SIGTERM left no backup of the PCB symbol"
echo "passed: SIGTERM kept the unsaved PCB symbol in a backup"

recover_with_yes symbol
sleep 1
find_view
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
sleep 0.3
back=$(drawn_pixels)
[ "$back" -gt $((drawn / 2)) ] || fail "the recovered PCB symbol lacks its line ($drawn -> $back pixels)"
echo "passed: the PCB symbol came back with its line ($drawn -> $back pixels)"
after=$(window_menu_title 352 178)
[ "$after" -gt $((before + 80)) ] ||
  fail "the symbol's entry in the Window menu did not grow by \"(Recovered)\" ($before -> $after text pixels)"
echo "passed: the PCB symbol's title is marked \"(Recovered)\" ($before -> $after text pixels)"
end_by_sigterm "with the recovered PCB symbol"

# Three new PCB symbols, each with a line, never saved, all titled "New
# Symbol Definition": after SIGTERM the next start asks about each, and each
# question says which (its window's number): no two read alike.
start_program
new_empty_pcb_symbol
for k in 1 2 3; do
  [ "$k" -gt 1 ] && new_item y "Create New PCB Symbol" document
  choose_from_insert l
  click_track $((VX + VW / 5)) $((VY + VH / 2)) $((VX + 4 * VW / 5)) $((VY + VH / 2))
done
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
end_by_sigterm "with three changed new PCB symbols"
[ "$(backups | wc -l)" -ge 3 ] || fail "SIGTERM left $(backups | wc -l) backups of the three symbols"
"$PL3" >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
asked=0 last=
question_asked() {
  box=$(xdotool search --name "^Pelmora3$" 2>/dev/null | head -n 1)
  [ -n "$box" ] && [ "$box" != "$last" ]
}
while [ "$asked" -lt 3 ] && poll_for 300 question_asked; do
  asked=$((asked + 1))
  within 100 box_face_painted "$box" 100 || echo "note: question $asked was not seen painted"
  # The question's text, above the box's buttons.
  convert "$WORK/shot.png" -crop "$((D_WIDTH - 8))x$((D_HEIGHT / 2))+$((D_X + 4))+$((D_Y + 4))" +repage \
    -colorspace Gray -threshold 50% "$WORK/question$asked.png"
  last=$box
  answer_box "$box" n || fail "question $asked stayed after No"
done
[ "$asked" -eq 3 ] || fail "the start asked $asked questions about the three symbols"
alike=0
for pair in "1 2" "1 3" "2 3"; do
  set -- $pair
  differ=$(compare -metric AE "$WORK/question$1.png" "$WORK/question$2.png" null: 2>&1 | cut -d' ' -f1)
  [ "${differ:-0}" -gt 0 ] 2>/dev/null || alike=$((alike + 1))
done
if [ "$alike" -eq 0 ]; then
  passed "the three questions about new PCB symbols each read differently"
else
  failed "$alike pairs of the three questions about new PCB symbols read alike"
  for k in 1 2 3; do cp "$WORK/question$k.png" "$OUT/xvfb_session_end_question$k.png" 2>/dev/null; done
fi
wait_for 300 "the program did not start after the questions" grep -q "Pelmora 3 (sdl)" "$WORK/program.out"
end_by_sigterm "after the questions"
finish_checks
