# The second half of the designer's day, sourced by the day's check (after
# xvfb_support.sh, with Xvfb started, PL3 and PROJECTGEN set):
# designer_day_late PROJECT takes a saved project holding the routed board
# "Main" through what a designer does after routing, in the release program
# driven by xdotool, each step checked by screenshot pixels and by reading
# the files back with pl3_projectgen, and timed ("step NAME: 1.23 s"):
#   - "File", "Open General..." and the explorer open the board;
#   - the "Bill Of Materials" script of the install folder ("Bill of
#     Materials.lua", as the README names it, listed in the "Bill Of
#     Materials" submenu as "Bill Of Materials") lists the board's parts into the board's
#     log pane and writes them to the file named in its save dialog; "Symbols",
#     "Export All Symbols..." writes the board's symbols into a library; both
#     files are read back; "Tools", "View In 3D" draws the board's colours;
#   - "File", "Save" keeps the script's lines in the board's log; "Exit", a
#     new start and the recently-used entry at the foot of "File" bring the
#     board back with every track and symbol;
#   - a copy of the project cut short in the middle, opened through "Open
#     General...", is refused with a message and the open board stays as it
#     was;
#   - the "Spice Console" runs a transient of an RC deck and plots it.
# File, Export's Gerber, NC Drill, IDF, DXF and BMP have no writer, and no
# host in the program calls the centroid and netlist export plug-ins yet
# (their items beep): the day writes the outputs the program has.

# ---- Steps and their times -----------------------------------------------------------------------

day_step() {
  DAY_STEP=$1
  DAY_STEP_START=$(date +%s%N)
}
day_step_done() {
  printf 'step %s: %s s\n' "$DAY_STEP" \
    "$(awk -v n="$(($(date +%s%N) - DAY_STEP_START))" 'BEGIN { printf "%.2f", n / 1e9 }')"
}

# ---- Pieces of the screen ------------------------------------------------------------------------

# The board's log pane (the "Diagram Console", the second tab of the
# consoles below the documents): its tab is clicked and the pixels of its
# text area other than its face are counted into LOG_INK.
DAY_LOG_X=210 DAY_LOG_Y=450 DAY_LOG_W=290 DAY_LOG_H=55
show_board_log() {
  xdotool mousemove $((X + 340)) $((Y + 537)) click 1
  sleep 0.5
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
  shoot
  LOG_FACE=$(pixel_colour $((X + DAY_LOG_X + DAY_LOG_W - 5)) $((Y + DAY_LOG_Y + DAY_LOG_H - 5)))
  LOG_INK=$(count_other $((X + DAY_LOG_X)) $((Y + DAY_LOG_Y)) "$DAY_LOG_W" "$DAY_LOG_H" "$LOG_FACE")
}

# The first copper colour in the view: the commonest colour there, as the
# board's tracks draw it.
board_shown() {
  view_found || return 1
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  shoot
  set -- $(view_colour) 0
  DAY_COLOUR=$1 DAY_PIXELS=${2:-0}
  [ "$DAY_PIXELS" -gt 100 ]
}

# "File", "Open General...", the project in the open dialog and, in the
# explorer, the board "Main": the list holds the project's items sorted by
# name (stable, so items of one name keep the project's order); Down steps
# to it from the top, Enter opens it. Needs "$WORK/items.routed".
open_day_board() {
  open_explorer "$1"
  choose_day_board
  wait_for 100 "the explorer stayed" explorer_gone
  wait_for 100 "no board window after the explorer" view_shown
  sleep 0.5
}
choose_day_board() {
  row=$(sort -s -f -k2,2 "$WORK/items.routed" | grep -n '^item Main pcb ' | cut -d: -f1)
  [ -n "$row" ] || fail "the project holds no board Main"
  choose_row "$row"
}
# Down ROW times from the top of the explorer's list, and Enter.
choose_row() {
  row=$1
  sleep 0.5
  while [ "$row" -gt 0 ]; do
    xdotool key Down
    row=$((row - 1))
  done
  sleep 0.3
  shoot
  xdotool key Return
}

# ---- Read back -----------------------------------------------------------------------------------

# The saved board's tracks and symbols, through our own reader.
read_board_back() {
  "$PROJECTGEN" tracks "$1" Main >"$WORK/tracks.$2" || { failed "the $2 board's tracks could not be read"; return; }
  "$PROJECTGEN" symbols "$1" Main >"$WORK/symbols.$2" || { failed "the $2 board's symbols could not be read"; return; }
  "$PROJECTGEN" items "$1" >"$WORK/items.$2" || failed "the $2 project's items could not be listed"
}

# ---- The day ------------------------------------------------------------------------------------

designer_day_late() {
  DAY=$1
  [ -s "$DAY" ] || fail "no project $DAY to go on with"
  read_board_back "$DAY" routed
  DAY_TRACKS=$(grep -c '^track ' "$WORK/tracks.routed")
  DAY_SYMBOLS=$(grep -c '^symbol ' "$WORK/symbols.routed")
  echo "the routed board: $DAY_TRACKS tracks, $DAY_SYMBOLS symbols; items:"
  cat "$WORK/items.routed"
  [ "$DAY_TRACKS" -gt 0 ] || fail "the routed board holds no track"

  day_step open
  start_program
  open_day_board "$DAY"
  if board_shown; then passed "Open General... opened the board ($DAY_PIXELS pixels of #$DAY_COLOUR)"; else
    failed "the opened board shows nothing"; fi
  day_step_done

  day_step script
  # The script the README's step 15 names is the one the install folder
  # holds, letter for letter (its submenu entry, each word capitalised, is
  # the one run below).
  README_BOM=$(grep -o '`INSTALL/Scripts/bom/[^`]*`' "$(dirname "$0")/../../README.md" | head -n 1 | tr -d '`')
  if [ -n "$README_BOM" ] && [ -f "$INSTALL/${README_BOM#INSTALL/}" ]; then
    passed "the README's bill of materials script is installed: $README_BOM"
  else
    failed "the README names \"${README_BOM:-no script}\"; the install folder holds: $(ls "$INSTALL/Scripts/bom" | tr '\n' ' ')"
  fi
  show_board_log
  cp "$WORK/shot.png" "$WORK/log_before.png"
  run_first_bom_script
  # The script asks where to write the bill of materials.
  wait_for 100 "the bill of materials asked for no file" window_focused "^Save Bill of Materials$"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 10 "$WORK/Day BOM.csv"
  xdotool key Return
  # New lines change the pane's text (a full pane scrolls to show them).
  LOG_BOX="${DAY_LOG_W}x${DAY_LOG_H}+$((X + DAY_LOG_X))+$((Y + DAY_LOG_Y))"
  script_printed() {
    show_board_log >/dev/null
    LOG_CHANGED=$(convert "$WORK/log_before.png" "$WORK/shot.png" -crop "$LOG_BOX" +repage -compose difference \
      -composite -threshold 0 -fill white +opaque black -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
    [ "${LOG_CHANGED:-0}" -gt 300 ]
  }
  if within 100 script_printed; then passed "the script's lines show in the board's log pane ($LOG_CHANGED pixels changed)"; else
    failed "no new text in the board's log pane after the script (${LOG_CHANGED:-no} pixels changed)"; fi
  wait_for 50 "the script wrote no bill of materials" test -s "$WORK/Day BOM.csv"
  cat "$WORK/Day BOM.csv"
  # Quantity,Name,Value,Designators: every placed symbol once, each group's
  # quantity its designators' count.
  tail -n +2 "$WORK/Day BOM.csv" | awk -F, '{ n = split($4, d, " "); if (n != $1) bad = 1; for (i = 1; i <= n; i++) print d[i] }
    END { exit bad }' | sort >"$WORK/bom.sorted" || failed "a group's quantity is not the count of its designators"
  sed -n 's/^symbol //p' "$WORK/symbols.routed" | cut -d' ' -f1 | sort >"$WORK/symbols.sorted"
  if [ "$(head -n 1 "$WORK/Day BOM.csv")" = "Quantity,Name,Value,Designators" ] && [ -s "$WORK/symbols.sorted" ] &&
    cmp -s "$WORK/bom.sorted" "$WORK/symbols.sorted"; then
    passed "the bill of materials lists the board's symbols: $(tr '\n' ' ' <"$WORK/bom.sorted")"
  else
    failed "the bill of materials ($(tr '\n' ' ' <"$WORK/bom.sorted")) is not the board's symbols ($(tr '\n' ' ' <"$WORK/symbols.sorted"))"
  fi
  day_step_done

  day_step symbols
  choose_from_menu 272 Symbols x
  wait_for 50 "no open dialog for the library" window_focused "^Open$"
  xdotool type --delay 10 "$WORK/Day parts"
  xdotool key Return
  wait_for 300 "Export All Symbols... wrote no library" test -s "$WORK/Day parts.p3l"
  wait_for 300 "the progress dialog stayed" no_window_named "^Exporting Symbols$"
  "$PROJECTGEN" items "$WORK/Day parts.p3l" >"$WORK/parts" || failed "the exported library could not be read"
  exported=0
  for name in $(sed -n 's/^item \([^ ]*\) pcbsymbol [0-9]*$/\1/p' "$WORK/parts"); do
    "$PROJECTGEN" pads "$WORK/Day parts.p3l" "$name" >"$WORK/pads" 2>&1 && grep -q '^pads [1-9]' "$WORK/pads" &&
      exported=$((exported + 1))
  done
  if [ "$exported" -ge 1 ]; then passed "the exported library holds $exported symbols with their pads"; else
    failed "the exported library holds no symbol with pads: $(cat "$WORK/parts")"; fi
  day_step_done

  day_step 3d
  focus_frame
  open_tools_menu
  xdotool key 3
  shown_3d() { shoot; [ "$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" F9EFBB)" -gt 20000 ]; }
  if within 300 shown_3d; then
    bare=$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" 196106)
    copper=$(count_colour "$X" "$Y" "$WIDTH" "$HEIGHT" 29B404)
    if [ "$bare" -gt 500 ] || [ "$copper" -gt 200 ]; then passed "View In 3D drew the board (bare $bare, copper $copper pixels)"; else
      failed "the 3D view shows no board colour (bare $bare, copper $copper pixels)"; fi
  else
    failed "View In 3D drew no 3D view"
  fi
  cp "$WORK/shot.png" "$OUT/xvfb_designer_day_3d.png" 2>/dev/null
  # The 3D view closes as any document does.
  open_file_menu document
  xdotool key c
  wait_for 100 "the board did not come back after the 3D view closed" board_shown
  day_step_done

  day_step save
  PROJECT=$DAY
  save_and_read_log >/dev/null
  # The script's lines: its header, a line a group, and where it wrote.
  groups=$(($(wc -l <"$WORK/Day BOM.csv") - 1))
  listed=$(grep -c '^log .* [0-9][0-9]*,.*,.*,' "$WORK/log")
  if grep -q ' Quantity,Name,Value,Designators$' "$WORK/log" && [ "$listed" -eq "$groups" ] &&
    grep -q "Bill of materials written to $WORK/Day BOM.csv\$" "$WORK/log"; then
    passed "the board's log keeps the script's lines: the header, $listed groups and the file written"
  else
    failed "the board's log does not hold the script's lines ($listed of $groups groups):"
    cat "$WORK/log"
  fi
  open_file_menu document
  xdotool key x
  wait_for_exit
  day_step_done

  day_step reopen
  start_program
  # File, "&1": the newest of the recently-used entries at the menu's foot
  # (the first half of the day may have left older ones below it).
  open_file_menu
  sleep 0.6
  xdotool key 1
  wait_for 100 "the recently-used entry opened no board window" view_shown
  if within 100 board_shown; then passed "the recently-used entry opened the board again"; else
    failed "the recently-used entry shows no board"; fi
  read_board_back "$DAY" saved
  for what in tracks symbols; do
    if cmp -s "$WORK/$what.routed" "$WORK/$what.saved"; then passed "every one of the board's $what is there"; else
      failed "the board's $what changed:"
      diff "$WORK/$what.routed" "$WORK/$what.saved"
    fi
  done
  # The board gained the script's log lines; every other item is as it was.
  items_kept() { awk '$3 == "pcb" { $4 = "" } { print }' "$1"; }
  if [ "$(items_kept "$WORK/items.routed")" = "$(items_kept "$WORK/items.saved")" ]; then
    passed "every item of the project is there: $(cut -d' ' -f2,3 "$WORK/items.saved" | tr '\n' ' ')"
  else
    failed "the project's items changed:"
    diff "$WORK/items.routed" "$WORK/items.saved"
  fi
  day_step_done

  day_step damaged
  # Copies of the project and of the exported library cut off in their
  # middle, each opened through "Open General...": a message naming the file
  # and the reason, and the open board and the saved files as they were.
  saved=$(cksum <"$DAY")
  parts=$(cksum <"$WORK/Day parts.p3l")
  size=$(wc -c <"$DAY")
  head -c $((size / 2)) "$DAY" >"$WORK/Damaged copy.p3p"
  open_damaged_copy "$WORK/Damaged copy.p3p" \
    "$(sort -s -f -k2,2 "$WORK/items.routed" | grep -n '^item Main pcb ' | cut -d: -f1)"
  size=$(wc -c <"$WORK/Day parts.p3l")
  head -c $((size / 2)) "$WORK/Day parts.p3l" >"$WORK/Damaged parts.p3l"
  open_damaged_copy "$WORK/Damaged parts.p3l" 1
  [ "$(cksum <"$DAY")" = "$saved" ] && [ "$(cksum <"$WORK/Day parts.p3l")" = "$parts" ] &&
    passed "the day's project and library are as saved" || failed "the day's project or library changed"
  day_step_done

  day_step spice
  printf 'rc step\nV1 1 0 PULSE(0 1 0 1n 1n 10 20)\nR1 1 2 1k\nC1 2 0 1u\n.end\n' >"$WORK/rc.cir"
  day_spice_console
  day_step_done

  # The plot is no document to keep: the day ends as a session does.
  end_by_sigterm "after the plot"
}

# ---- A damaged file ------------------------------------------------------------------------------

# "Open General..." on a damaged copy: where the cut spares the copy's
# folders the explorer lists its items and the item ROW rows down is opened
# there (its records are what is cut). A message must name the file and the
# reason, and the open board stay: open_damaged_copy FILE ROW.
open_damaged_copy() {
  open_file_menu document
  xdotool key g
  wait_for 50 "no open dialog" window_focused "^Open$"
  xdotool type --delay 10 "$1"
  xdotool key Return
  if poll_for 30 window_named "^Exploring "; then
    echo "the explorer lists the items of $(basename "$1"); item $2 is opened there"
    choose_row "$2"
  fi
  if poll_for 100 window_named "^Pelmora3$"; then
    sleep 0.5
    shoot
    cp "$WORK/shot.png" "$OUT/xvfb_designer_day_$(basename "$1" | tr ' .' '__').png" 2>/dev/null
    # The message names the file and why it cannot be read: its text, drawn
    # dark on the box's face above the OK button, runs to three lines at
    # least (the path and the reason do not fit one).
    box=$(xdotool search --name "^Pelmora3$" | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B_/')"
    rows=$(convert "$WORK/shot.png" -crop "$((B_WIDTH - 20))x$((B_HEIGHT - 34))+$((B_X + 10))+$((B_Y + 4))" +repage \
      -colorspace Gray -threshold 50% -negate -scale "1x$((B_HEIGHT - 34))!" -threshold 0 txt:- 2>/dev/null |
      awk '/#FFFFFF|white|gray\(255\)/ { if (!on) n++; on = 1; next } { on = 0 } END { print n + 0 }')
    if [ "${rows:-0}" -ge 3 ] && [ "$B_WIDTH" -gt 300 ]; then
      passed "$(basename "$1") was refused with a message of $rows lines (${B_WIDTH}x$B_HEIGHT)"
    else
      failed "the message about $(basename "$1") holds $rows lines of text (${B_WIDTH}x$B_HEIGHT)"
    fi
    answer_box "$(xdotool search --name "^Pelmora3$" | head -n 1)" Return || failed "the message about $(basename "$1") stayed after Enter"
  else
    failed "$(basename "$1") brought no message"
  fi
  if ! window_gone "^Exploring "; then
    xdotool key Escape
    wait_for 50 "the explorer on $(basename "$1") did not close" explorer_gone
  fi
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended after $(basename "$1")"
  if within 100 board_shown && [ "$DAY_PIXELS" -gt 100 ]; then passed "the open board stays after the message"; else
    failed "the open board is gone after the message about $(basename "$1")"; fi
}

# ---- The SPICE console ---------------------------------------------------------------------------

# "Window", "Close All", then the toolbars' menu over the empty document area,
# its last item "Windows", and in that the "Spice Console" pane, which floats;
# the deck "$WORK/rc.cir" is sourced, run and measured there, and "plot v(2)"
# opens a plot whose trace (the plot's blue) rises as the RC charge does.
# "Window", "Close All" by its keys: "a" once the menu stands below "Window"
# (a busy program opens it late); a try whose keys were lost is made again.
close_all_documents() {
  focus_frame
  xdotool key alt+w
  if ! within 50 menu_shown $((X + 478)); then
    xdotool key Escape
    return 1
  fi
  xdotool key a
  within 50 no_board_view && return 0
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  return 1
}
day_spice_console() {
  tries=0
  until close_all_documents; do
    tries=$((tries + 1))
    [ "$tries" -lt 3 ] || fail "Close All left a document"
  done
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 1
  xdotool key Up Right
  sleep 0.4
  xdotool key Up Up Return
  if ! poll_for 50 window_named "^Spice Console$"; then
    failed "the Spice Console pane did not float"
    return
  fi
  console=$(xdotool search --name "^Spice Console$" | head -n 1)
  xdotool windowsize "$console" 560 170
  xdotool windowmove "$console" 40 590
  sleep 0.8
  eval "$(xdotool getwindowgeometry --shell "$console" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/C&/p')"
  spice_ink() { count_other "$CX" $((CY + 24)) "$CWIDTH" $((CHEIGHT - 30)) FFFFFF F0F0F0 A0A0A0 99B4D1; }
  spice_command() {
    xdotool mousemove $((CX + 60)) $((CY + 60)) click 1
    sleep 0.2
    xdotool type --delay 15 "$1"
    xdotool key Return
    sleep "${2:-0.5}"
  }
  shoot
  before=$(spice_ink)
  spice_command "source $WORK/rc.cir"
  spice_command "tran 10u 5m" 1.5
  shoot
  after=$(spice_ink)
  if [ "${after:-0}" -gt $((${before:-0} + 400)) ]; then passed "the console shows the run ($before then $after pixels)"; else
    failed "the console shows nothing new after the run ($before then $after pixels)"; fi
  spice_command "plot v(2)" 0.5
  # The trace's pixels inside the frame above the console: its box is wide
  # and tall, and a fifth of the way along it stands well above a straight
  # line's fifth of the height, as the charge's 63 % at one time constant.
  plotted() {
    shoot
    set -- $(convert "$WORK/shot.png" -crop "${WIDTH}x$((CY - Y - 2))+$X+$Y" +repage -fill black +opaque "#0000FF" \
      -fill white -opaque "#0000FF" -format "%@" info: 2>/dev/null | tr 'x+' '  ')
    BW=${1:-0} BH=${2:-0} BX=$((X + ${3:-0})) BY=$((Y + ${4:-0}))
    [ "$BW" -gt 100 ] && [ "$BH" -gt 100 ]
  }
  if within 100 plotted; then
    cp "$WORK/shot.png" "$OUT/xvfb_designer_day_plot.png" 2>/dev/null
    # The name above the plot shares the trace's colour: the trace's top is
    # read in its last columns.
    right=$((BX + BW - 3))
    set -- $(convert "$WORK/shot.png" -crop "3x${BH}+${right}+${BY}" +repage -fill black +opaque "#0000FF" \
      -fill white -opaque "#0000FF" -format "%@" info: 2>/dev/null | tr 'x+' '  ')
    top=$((BY + ${4:-0})) bottom=$((BY + BH - 1))
    PX=$((BX + BW / 5))
    bend=$(count_colour $((PX - 1)) "$top" 3 $(((bottom - top) / 2)) 0000FF)
    if [ "${bend:-0}" -gt 0 ]; then passed "the plot's trace rises as the RC charge does (${BW}x$BH)"; else
      failed "the plot's trace is not in the upper half a fifth along (${BW}x$BH at $BX,$BY)"; fi
  else
    failed "no plot trace on the screen (${BW}x$BH)"
  fi
}
no_board_view() { ! view_shown; }
