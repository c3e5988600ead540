#!/bin/sh
# A placed symbol edited as one whole item, on a private X server, with the
# mouse and the keys, checked by the saved design listed before and after
# each step (pl3_projectgen listing) and by the pixels of the pick menu. The
# design is the README's first schematic (pl3_projectgen firstschematic: R1,
# R2 and C1 of the parts library, wired, packaged, net names VIN, VOUT and
# GND), opened through the explorer. Every step is saved and listed, undone
# (Backspace) and saved and listed, redone (Shift+Backspace) and saved and
# listed: undone, the design is listed exactly as before the step; redone,
# exactly as after it.
#   - "Edit", "Edit", a click on R2's body and a click two grid steps lower:
#     R2 moves whole (its place, its designator and value, its pins), the
#     ends of the wires on its pins follow, and nothing else changes (R1 and
#     C1, the labels, the definitions' lines);
#   - a click at R2's pin 1 end, where the VIN wire ends, opens a menu of two
#     lines, the wire and the placed symbol ("Schematic Symbol", its line
#     the wider), and its line that takes R2 moves it whole;
#   - a rectangle round R2's body and pins (pressed above and left of it,
#     the hand moved in small steps, let go below and right of it; no text
#     touched) takes R2 whole: a click without moving changes nothing; a
#     move of three steps before the click moves R2 whole as above;
#   - the same rectangle and "." (turn) then Enter: R2 turns a quarter with
#     its texts and its pins about one point, the wire ends following;
#   - "Symbols", "Mirror Symbol" over R2, Shift+M over R2, and Shift+M with
#     R2 in hand (picked by a click, put down where it was): R2 is mirrored
#     in place (its pins change places) with its texts, one undo step each;
#   - the same rectangle and Delete, answered Yes: R2 goes with its texts
#     and pins, and nothing else.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_placed_symbol_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_placed_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_placed_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_placed_symbol_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
mouse_at() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
edit_pick() { choose_from_menu 109 Edit e; }
# The view keeps the keys and the mouse leaves it, its cross-hair with it.
mouse_away() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); sleep 0.3; }
# Saved ("File", "Save") and listed: saved_as NAME -> "$WORK/NAME".
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}

# ---- What the listings say -----------------------------------------------------------

# Lines of a listing not about the designator's symbol nor the wires: the
# other symbols, their texts and pins, the labels, the definitions and their
# lines, sorted.
others() {
  awk -v d="$2" '!($1 == "wire" || $1 == "page" || (($1 == "symbol" || $1 == "text" || $1 == "pin" || $1 == "gate") && $2 == d))' "$1" |
    sort
}
# The symbol's own lines, sorted: mine FILE DES.
mine() { symbol_lines "$1" "$2" | sort; }
# The symbol's lines of FILE moved by DX DY: shifted_lines FILE DES DX DY.
shifted_lines() {
  symbol_lines "$1" "$2" |
    awk -v dx="$3" -v dy="$4" '{ if ($1 == "symbol") { $5 += dx; $6 += dy } else { $4 += dx; $5 += dy }; print }' | sort
}
# The ends of the wires, one "x y" a line, sorted.
wire_ends() { awk '$1 == "wire" { print $2, $3; print $4, $5 }' "$1" | sort; }
# The wire ends of BEFORE with those on a pin of DES taken to where AFTER
# shows that pin: followed_ends BEFORE AFTER DES.
followed_ends() {
  awk -v d="$3" 'FNR == 1 { f++ }
    $1 == "pin" && $2 == d { if (f == 1) old[$3] = $4 " " $5; else now[$3] = $4 " " $5 }
    $1 == "wire" && f == 1 { e[++n] = $2 " " $3; e[++n] = $4 " " $5 }
    END { for (k in old) m[old[k]] = now[k]; for (i = 1; i <= n; i++) print (e[i] in m) ? m[e[i]] : e[i] }' \
    "$1" "$2" | sort
}
# The place of the designator's symbol: place FILE DES -> "x y".
place() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $5, $6 }' "$1"; }
same() { cmp -s "$1" "$2"; }
# The lines of a listing but those of the net names on R2's wires (VIN and
# VOUT), which go where a move takes those wires.
but_riding_names() { awk '!(($1 == "label" || $1 == "labeltext") && ($NF == "VIN" || $NF == "VOUT"))'; }
# Nothing but the symbol, the wire ends on its pins and the net names on those
# wires changed from BEFORE to AFTER: the rest as it was, the wire ends
# followed the pins, every net name on a wire.
only_symbol_changed() {
  others "$1" "$3" | but_riding_names >"$WORK/o1"
  others "$2" "$3" | but_riding_names >"$WORK/o2"
  if [ -n "$(names_off_wires "$2")" ]; then
    echo "net names left on no wire: $(names_off_wires "$2" | tr '\n' ' ')"
    return 1
  fi
  followed_ends "$1" "$2" "$3" >"$WORK/e1"
  wire_ends "$2" >"$WORK/e2"
  if ! same "$WORK/o1" "$WORK/o2"; then
    echo "other symbols, labels or definitions changed:"
    diff "$WORK/o1" "$WORK/o2"
    return 1
  fi
  if ! same "$WORK/e1" "$WORK/e2"; then
    echo "the wire ends did not follow the pins of $3 (expected, then saved):"
    diff "$WORK/e1" "$WORK/e2"
    return 1
  fi
}
# The symbol moved whole by (DX, DY), with its texts and pins: moved_whole BEFORE AFTER DES.
moved_whole() {
  set -- "$1" "$2" "$3" $(place "$1" "$3") $(place "$2" "$3")
  DX=$(($6 - $4)) DY=$(($7 - $5))
  shifted_lines "$1" "$3" "$DX" "$DY" >"$WORK/m1"
  mine "$2" "$3" >"$WORK/m2"
  if [ "$DX$DY" = 00 ]; then
    echo "$3 did not move"
    return 1
  fi
  if ! same "$WORK/m1" "$WORK/m2"; then
    echo "$3 did not move whole by ($DX, $DY) (its lines moved so, then saved):"
    diff "$WORK/m1" "$WORK/m2"
    return 1
  fi
  only_symbol_changed "$1" "$2" "$3"
}
# A step undone and redone: Backspace gives BEFORE back exactly, Shift+Backspace
# AFTER. undo_redo WHAT BEFORE AFTER.
undo_redo() {
  xdotool key BackSpace
  sleep 0.4  # the key's work has nothing to wait on but the next save
  saved_as undone
  if same "$WORK/$2" "$WORK/undone"; then
    passed "Undo gave back the design as before $1"
  else
    failed "Undo did not give back the design as before $1 (before, then after Undo):"
    diff "$WORK/$2" "$WORK/undone"
  fi
  xdotool key shift+BackSpace
  sleep 0.4
  saved_as redone
  if same "$WORK/$3" "$WORK/redone"; then
    passed "Redo gave back the design as after $1"
  else
    failed "Redo did not give back the design as after $1 (after, then after Redo):"
    diff "$WORK/$3" "$WORK/redone"
  fi
  # The next step starts from the design before this one.
  xdotool key BackSpace
  sleep 0.4
  saved_as start
  same "$WORK/$2" "$WORK/start" || failed "a second Undo did not give back the design as before $1"
}

set -- $(layout_point body R2)
BODYX=$1 BODYY=$2
set -- $(layout_point part R2)
PIN1X=$1 PIN1Y=$2
PIN2X=$((PIN1X + 6 * STEP / ZOOM))
cp "$WORK/listing.0" "$WORK/start"
focus_frame

# ---- A click on R2's body, a click two steps lower ---------------------------------------
edit_pick
click_at "$BODYX" "$BODYY"
# The pick sets the mouse on the symbol's point: the hand goes on from there.
set -- $(mouse_at)
glide "$1" "$2" "$1" $(($2 + 30))
xdotool click 1
sleep 0.4
mouse_away
saved_as clicked
if moved_whole "$WORK/start" "$WORK/clicked" R2; then
  passed "R2 picked by a click on its body moved whole by ($DX, $DY), the wires on its pins following, nothing else"
else
  failed "R2 picked by a click on its body did not move whole, or more changed"
fi
undo_redo "the click move" start clicked

# ---- The pick menu at R2's pin 1 end --------------------------------------------------------
# Its lines by the rows of its face down its left margin, some 21 pixels a
# line, and its width by the face's run along its first line's middle (the
# widest line's text sets it).
menu_lines() {
  shoot
  rows=$(convert "$WORK/shot.png" -crop "1x200+$((PICKX + 6))+$((PICKY + 1))" +repage txt:- 2>/dev/null |
    awk -F'[,: ]+' 'NR > 1 { face = /#F0F0F0/ } face { n++; seen = 1 } !face && seen { exit } END { print n + 0 }')
  MENU_LINES=$(((rows + 10) / 21))
  MENU_WIDTH=$(convert "$WORK/shot.png" -crop "400x1+$((PICKX + 4))+$((PICKY + 4))" +repage txt:- 2>/dev/null |
    awk 'NR > 1 { if (/#F0F0F0/) n++; else if (n) exit } END { print n + 0 }')
}
edit_pick
PICKX=$PIN1X PICKY=$PIN1Y
click_at "$PICKX" "$PICKY"
if within 20 pick_menu_shown; then
  menu_lines
  echo "the pick menu at R2's pin 1 end: $MENU_LINES lines, $MENU_WIDTH pixels wide"
  # A menu of "Wire" and "Line" is some 60 pixels wide; "Schematic Symbol" takes 100 or more.
  if [ "$MENU_LINES" -eq 2 ] && [ "${MENU_WIDTH:-0}" -ge 100 ]; then
    passed "the pick menu at R2's pin end offers two lines, one naming the placed symbol"
  else
    failed "the pick menu at R2's pin end offers $MENU_LINES lines, $MENU_WIDTH pixels wide, none naming the placed symbol"
  fi
  # Each line in turn: the one that takes R2 moves it whole.
  TAKEN=0
  for line in 1 2; do
    if [ "$line" -eq 2 ]; then
      edit_pick
      click_at "$PICKX" "$PICKY"
      within 20 pick_menu_shown || break
    fi
    xdotool mousemove $((PICKX + 40)) $((PICKY + 12 + 21 * (line - 1)))
    sleep 0.3  # a hand's pace: the menu's line lights under the mouse, then the click
    xdotool click 1
    within 50 pick_menu_gone || echo "note: the pick menu stayed after its line was chosen"
    set -- $(mouse_at)
    glide "$1" "$2" "$1" $(($2 + 45))
    xdotool click 1
    sleep 0.4
    mouse_away
    saved_as menu$line
    if [ "$(place "$WORK/menu$line" R2)" != "$(place "$WORK/start" R2)" ]; then
      moved_whole "$WORK/start" "$WORK/menu$line" R2 && TAKEN=$line
      xdotool key BackSpace
      sleep 0.4
      saved_as start
      break
    fi
    xdotool key BackSpace
    sleep 0.4
    saved_as start
  done
  if [ "$TAKEN" -ne 0 ]; then
    passed "the menu's line $TAKEN took R2 whole"
  else
    failed "no line of the pick menu at R2's pin end took R2 whole"
  fi
else
  failed "a click at R2's pin end, where the VIN wire ends, opened no pick menu"
fi
same "$WORK/listing.0" "$WORK/start" || failed "the design is not back as it was after the pick menu's steps"

# ---- A rectangle round R2's body and pins ---------------------------------------------------
# With nothing in hand: pressed above and left of R2, the hand moved in small
# steps, let go below and right of it: its body (7 pixels either side of the
# pin line) and pin ends, none of its texts (21 pixels off).
band_round_r2() {
  focus_frame
  xdotool mousemove $((PIN1X - 8)) $((PIN1Y - 12))
  sleep 0.3
  xdotool mousedown 1
  glide $((PIN1X - 8)) $((PIN1Y - 12)) $((PIN2X + 8)) $((PIN1Y + 12))
  xdotool mouseup 1
  sleep 0.4
}
band_round_r2
xdotool click 1
sleep 0.4
mouse_away
saved_as still
if same "$WORK/start" "$WORK/still"; then
  passed "a rectangle round R2 and a click without moving changed nothing"
else
  failed "a rectangle round R2 and a click without moving changed the design:"
  diff "$WORK/start" "$WORK/still"
fi

band_round_r2
set -- $(mouse_at)
glide "$1" "$2" $(($1 + 45)) $(($2 + 45))
xdotool click 1
sleep 0.4
mouse_away
saved_as banded
if moved_whole "$WORK/start" "$WORK/banded" R2; then
  passed "R2 in a rectangle moved whole by ($DX, $DY), the wires on its pins following, nothing else"
else
  failed "R2 in a rectangle did not move whole, or more changed"
fi
undo_redo "the rectangle's move" start banded

# ---- Turned ----------------------------------------------------------------------------------
# R2 turned a quarter: its pins and texts keep their places relative to one
# another, turned by the quarter that takes pin 1 to pin 2 as before.
turned_whole() {
  awk -v d="$3" 'FNR == 1 { f++ }
    $2 != d { next }
    $1 == "symbol" { sx[f] = $5; sy[f] = $6; turn[f] = $7 " " $8 " " $9 " " $10 }
    $1 == "pin" { px[f, $3] = $4; py[f, $3] = $5 }
    $1 == "text" { tx[f, $3] = $4; ty[f, $3] = $5; kinds[$3] = 1 }
    END {
      vx = px[1, 2] - px[1, 1]; vy = py[1, 2] - py[1, 1]; wx = px[2, 2] - px[2, 1]; wy = py[2, 2] - py[2, 1]
      # The quarter (x, y) -> (-y, x) or (y, -x) that takes v to w.
      if (wx == -vy && wy == vx) s = 1; else if (wx == vy && wy == -vx) s = -1; else { print "pins not turned a quarter"; exit 1 }
      if (turn[1] == turn[2]) { print "the turn of its placement did not change"; exit 1 }
      for (k in kinds) {
        ax = tx[1, k] - px[1, 1]; ay = ty[1, k] - py[1, 1]
        ex = px[2, 1] - s * ay; ey = py[2, 1] + s * ax
        if (tx[2, k] != ex || ty[2, k] != ey) { printf "its %s text is at %d %d, not turned with it to %d %d\n", k, tx[2, k], ty[2, k], ex, ey; exit 1 }
      }
    }' "$1" "$2" && only_symbol_changed "$1" "$2" "$3"
}
band_round_r2
xdotool key period
sleep 0.4
xdotool key Return
sleep 0.4
mouse_away
saved_as turned
if turned_whole "$WORK/start" "$WORK/turned" R2; then
  passed "R2 in a rectangle turned with \".\" and put down with Enter turned whole, its texts and the wires on its pins with it"
else
  failed "R2 in a rectangle, \".\" and Enter: R2 did not turn whole, or more changed"
fi
undo_redo "the turn" start turned

# ---- Mirrored --------------------------------------------------------------------------------
# R2 mirrored in place: its pins change places, each text stands mirrored
# about the middle of the pins, the mirror flag set.
mirrored_whole() {
  awk -v d="$3" 'FNR == 1 { f++ }
    $2 != d { next }
    $1 == "symbol" { m[f] = $11 }
    $1 == "pin" { px[f, $3] = $4; py[f, $3] = $5 }
    $1 == "text" { tx[f, $3] = $4; ty[f, $3] = $5; kinds[$3] = 1 }
    END {
      if (m[1] == m[2]) { print "its mirror flag did not change"; exit 1 }
      if (px[2, 1] != px[1, 2] || py[2, 1] != py[1, 2] || px[2, 2] != px[1, 1] || py[2, 2] != py[1, 1]) {
        print "its pins did not change places"; exit 1 }
      sum = px[1, 1] + px[1, 2]
      for (k in kinds)
        if (tx[2, k] != sum - tx[1, k] || ty[2, k] != ty[1, k]) { printf "its %s text is not mirrored with it\n", k; exit 1 }
    }' "$1" "$2" || return 1
  others "$1" "$3" >"$WORK/o1"
  others "$2" "$3" >"$WORK/o2"
  wire_ends "$1" >"$WORK/e1"
  wire_ends "$2" >"$WORK/e2"
  same "$WORK/o1" "$WORK/o2" && same "$WORK/e1" "$WORK/e2"
}
mirror_by() {
  case "$1" in
    menu)
      xdotool mousemove "$BODYX" "$BODYY"
      sleep 0.3  # the mouse comes to rest over R2: the command acts on the symbol under it
      choose_from_menu 301 Symbols Up Return
      ;;
    key)
      focus_frame
      xdotool mousemove "$BODYX" "$BODYY"
      sleep 0.3
      xdotool mousemove $((BODYX + 1)) "$BODYY"
      sleep 0.3
      xdotool key shift+m
      sleep 0.4
      ;;
    hand)
      edit_pick
      click_at "$BODYX" "$BODYY"
      xdotool key shift+m
      sleep 0.4
      xdotool click 1
      sleep 0.4
      ;;
  esac
  mouse_away
  saved_as mirrored
  if mirrored_whole "$WORK/start" "$WORK/mirrored" R2; then
    passed "$2 mirrored R2 in place, its pins and texts with it, nothing else"
  else
    failed "$2 did not mirror R2 whole, or more changed"
  fi
  undo_redo "$2" start mirrored
}
mirror_by menu "\"Symbols\", \"Mirror Symbol\" over R2"
mirror_by key "Shift+M over R2"
mirror_by hand "Shift+M with R2 in hand, put down where it was"

# ---- Deleted ---------------------------------------------------------------------------------
band_round_r2
xdotool key Delete
if within 50 window_named "^Delete Selection$"; then
  answer_box "$(xdotool search --name "^Delete Selection$" | head -n 1)" y ||
    failed "\"Delete Selection\" stayed after Yes"
fi
mouse_away
saved_as deleted
others "$WORK/start" R2 | sed 's/^\(definition 2 RES\) 2$/\1 1/' >"$WORK/o1"
others "$WORK/deleted" R2 >"$WORK/o2"
if [ -z "$(mine "$WORK/deleted" R2)" ] && same "$WORK/o1" "$WORK/o2"; then
  passed "R2 in a rectangle, Delete and Yes: R2 went with its texts and pins, nothing else"
else
  failed "R2 in a rectangle, Delete and Yes: R2 did not go whole, or more changed:"
  diff "$WORK/start" "$WORK/deleted"
fi
undo_redo "the delete" start deleted
finish_checks
