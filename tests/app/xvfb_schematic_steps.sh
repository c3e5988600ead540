# Steps the schematic's window checks share, sourced after xvfb_support.sh
# once the schematic is open (open_first_schematic: PROJECT, ITEM, X, Y, the
# view): saving and listing, keys with the mouse over a point of the view,
# the attribute dialogs' value cells, and the Edit menu's Undo and Redo lines
# read by their pixels.

# The view keeps the keys and the mouse leaves it, its cross-hair with it.
mouse_away() {
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  sleep 0.3
}
# Saved ("File", "Save") and listed: saved_as NAME -> "$WORK/NAME".
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}
# A key pressed with the mouse over a point of the view, once the view has
# drawn its cross-hair there, the frame holding the keyboard: key_over X Y KEY.
key_over() {
  focus_frame
  xdotool mousemove $(($1 + 1)) "$2"
  sleep 0.1
  mouse_seen_at "$1" "$2"
  xdotool key "$3"
}
# A click at a point of a window, given from its top left: click_in WINDOW DX DY.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/CLICK_/')"
  xdotool mousemove $((CLICK_X + $2)) $((CLICK_Y + $3))
  sleep 0.25
  xdotool click 1
  sleep 0.3
}
# A rectangle dragged with nothing in hand: pressed at X0 Y0, the hand moved
# in small steps, let go at X1 Y1.
band() {
  focus_frame
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  glide "$1" "$2" "$3" "$4"
  xdotool mouseup 1
  sleep 0.4
}
# An attribute dialog ("Edit Attributes" under the title) waited for, the
# value cell of its row ROW (from 0, rows 18 pixels apart) double-clicked,
# and the text typed over all of it ("all") or at its end after its last
# character is taken away ("end"); Enter, then OK, the dialog gone:
# edit_value_cell TITLE ROW all|end TEXT.
edit_value_cell() {
  find_dialog "^$1\$"
  cell_dialog=$D
  xdotool mousemove $((D_X + 260)) $((D_Y + 40 + 18 * $2))
  sleep 0.25
  xdotool click --repeat 2 --delay 120 1
  sleep 0.5
  if [ "$3" = all ]; then
    xdotool key ctrl+a
  else
    xdotool key End BackSpace
  fi
  xdotool type "$4"
  xdotool key Return
  sleep 0.3
  click_in "$cell_dialog" 302 241
  wait_for 100 "\"$1\" stayed after OK" window_id_gone "$cell_dialog"
}
# The value a listing gives the symbol's value text: value_of FILE DESIGNATOR.
value_of() { awk -v d="$2" '$1 == "text" && $2 == d && $3 == "value" { print $NF }' "$WORK/$1"; }
# check_value FILE DESIGNATOR VALUE WHAT: passed when the listing draws it.
check_value() {
  shown=$(value_of "$1" "$2")
  if [ "$shown" = "$3" ]; then
    passed "$4: $2 drawn $3"
  else
    failed "$4: $2 drawn \"$shown\", not $3"
  fi
}
# Listings compared whatever their order (Undo gives an item back last).
same_sorted() { [ "$(sort "$WORK/$1")" = "$(sort "$WORK/$2")" ]; }
# Backspace gives the design listed BEFORE back exactly, Shift+Backspace the
# one listed AFTER: undo_redo WHAT BEFORE AFTER.
undo_redo() {
  view_key BackSpace
  saved_as undone
  if same_sorted "$2" undone; then
    passed "Undo gave back the design as before $1"
  else
    failed "Undo did not give back the design as before $1 (before, then after Undo):"
    diff "$WORK/$2" "$WORK/undone"
  fi
  view_key shift+BackSpace
  saved_as redone
  if same_sorted "$3" redone; then
    passed "Redo gave back the design as after $1"
  else
    failed "Redo did not give back the design as after $1 (after, then after Redo):"
    diff "$WORK/$3" "$WORK/redone"
  fi
}

# ---- The Edit menu's Undo and Redo lines ------------------------------------------------------

# The Edit menu (the menu bar's item 109 pixels in) opened and shot, and its
# line N (from 0, 19 pixels apart; Undo 0, Redo 1) cut from the screenshot
# into "$WORK/line.png", grey; the menu closed again: menu_line_shot N.
menu_line_shot() {
  focus_frame
  xdotool mousemove $((X + 109)) $((Y + 9)) click 1
  wait_for 150 "the Edit menu did not open" menu_shown $((X + 109))
  shoot
  convert "$WORK/shot.png" -crop 250x15+$((X + 116))+$((Y + 25 + 19 * $1)) +repage -colorspace gray "$WORK/line.png"
  xdotool key Escape
  wait_for 50 "the Edit menu stayed open" menu_gone $((X + 109))
  # The menu bar gives the keys back to the view.
  xdotool key Escape
  sleep 0.2
}
# The first run of columns of the line holding ink darker than LEVEL percent
# grey, ended by 8 blank columns (the gap before the key's name): "FIRST
# LAST", nothing when the line holds none.
caption_run() {
  convert "$WORK/line.png" -threshold "$1%" -negate -scale 250x1! -threshold 0 txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 { x = $1; if ($0 !~ /#FFFFFF|white/) next
        if (start == "") start = x; else if (x - last > 8) exit
        last = x }
      END { if (start != "") print start, last }'
}
# The ink of a text as the program draws it (pl3_projectgen's status bar
# holds it in its first part, in the menus' font), cut to its bounding box:
# "$WORK/text_ink.png".
text_ink() {
  "$PROJECTGEN" statusbar "$WORK/text.png" "$WIDTH" schematic "$1" >/dev/null 2>&1 &&
    convert "$WORK/text.png" -crop 296x16+2+41 +repage -colorspace gray -threshold 50% -negate -trim +repage \
      "$WORK/text_ink.png"
}
# The columns FIRST to LAST of the line are drawn enabled: some of their ink
# is near black (a greyed line's darkest grey is far lighter): line_enabled
# FIRST LAST.
line_enabled() {
  [ "$(convert "$WORK/line.png" -crop $(($2 - $1 + 1))x15+$1+0 +repage -format '%[fx:minima < 0.3]' info:)" = 1 ]
}
# check_menu_line N TEXT WHAT: the Edit menu's line N is enabled and reads
# TEXT, pixel for pixel.
check_menu_line() {
  menu_line_shot "$1"
  set -- "$1" "$2" "$3" $(caption_run 50)
  if [ -z "${5:-}" ] || ! line_enabled "$4" "$5"; then
    failed "$3: the Edit menu's line $1 is not an enabled \"$2\""
    cp "$WORK/line.png" "$WORK/shot.png"
    return
  fi
  convert "$WORK/line.png" -crop $(($5 - $4 + 1))x15+$4+0 +repage -threshold 50% -negate -trim +repage \
    "$WORK/caption_ink.png"
  text_ink "$2"
  if [ "$(compare -metric AE "$WORK/caption_ink.png" "$WORK/text_ink.png" null: 2>&1)" = 0 ]; then
    passed "$3: the Edit menu reads \"$2\""
  else
    failed "$3: the Edit menu's line $1 does not read \"$2\""
    cp "$WORK/line.png" "$WORK/shot.png"
  fi
}
# check_menu_grey N WORD WHAT: the Edit menu's line N is greyed and names no
# step, its ink as wide as the bare WORD ("Undo", "Redo").
check_menu_grey() {
  menu_line_shot "$1"
  set -- "$1" "$2" "$3" $(caption_run 75)
  text_ink "$2"
  word=$(convert "$WORK/text_ink.png" -format '%w' info: 2>/dev/null)
  if [ -n "${5:-}" ] && ! line_enabled "$4" "$5" && [ $(($5 - $4 + 1)) -le $((word + 1)) ]; then
    passed "$3: the Edit menu's \"$2\" is greyed and names no step"
  else
    failed "$3: the Edit menu's line $1 is not a greyed \"$2\" alone"
    cp "$WORK/line.png" "$WORK/shot.png"
  fi
}

# ---- The README's first schematic opened, and where its parts stand ----------------------------

# open_first_schematic, then the screen points of the parts the checks aim
# at: C1X C1Y (C1's body), PIN1X PIN1Y (C1's first pin), R1X R1Y and R2X
# R2Y (the resistors' bodies); STEP is the grid the pins stand on (1/20 inch).
open_first_schematic_parts() {
  open_first_schematic
  STEP=1828800
  echo "view ${VW}x${VH} at $VX,$VY"
  set -- $(layout_point body C1) $(layout_point part C1) $(layout_point body R1) $(layout_point body R2)
  C1X=$1 C1Y=$2 PIN1X=$3 PIN1Y=$4 R1X=$5 R1Y=$6 R2X=$7 R2Y=$8
}
