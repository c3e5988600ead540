#!/bin/sh
# Placed symbols copied, on a private X server, with the mouse and the keys,
# checked by the saved design listed before and after each step
# (pl3_projectgen listing) and by the boxes the program shows. The design is
# the README's first schematic (pl3_projectgen firstschematic: R1, R2 and C1
# of the parts library, wired, packaged, net names VIN, VOUT and GND), opened
# through the explorer.
#   - a rectangle across R2's value ("10k") and the lower half of its body,
#     the hand moved three steps right before the click: R2 moves whole with
#     its texts (the value once), and no definition's line leaves it; Undo
#     gives the design back; a rectangle across the value alone takes no
#     definition's line and moves no other symbol;
#   - a rectangle round C1 and the GND wire's leg that leaves its pin 1
#     (pressed above and left of them, the hand moved in small steps, let go
#     below and right; none of C1's texts touched), Ctrl+C, and Ctrl+V with a
#     click four grid steps lower: the paste is a placed symbol of the
#     capacitor's definition with its texts, packaged as the next capacitor
#     (C2, 100n) with its pins numbered, and a wire leg on its pin 1, as C1
#     and its leg are; nothing else changed, the definitions' lines neither;
#   - "Schematic", "Copy Page": no message box (no "CopyAndInsertEntity"
#     box), and page 2 holds every symbol, wire and net name of page 1 at the
#     same places, the symbols packaged anew (C3, C4, R3, R4).
#   - on page 2, a rectangle round C2's copy, Ctrl+C, Escape, Ctrl+V over
#     the empty band above the circuit: the ghost in hand draws the body and
#     pins (counted by their pixels against the symbol put down); "Edit",
#     "Paste From Clipboard" with that paste still in hand and a click: two
#     symbols more, both where the mouse put them, none on the copied one;
#     Undo takes both back or neither;
#   - Shift+F9 then: each page names its own nets, so the copy's VIN and
#     VOUT are marked "Net defined multiple times" on page 2 and page 1's on
#     page 1 (pl3_projectgen markers), and the page shown draws its markers
#     as soon as the check's window is closed.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_symbol_copy_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_symbol_copy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_symbol_copy_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_symbol_copy_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
mouse_at() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
mouse_away() { xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)); sleep 0.3; }
saved_as() {
  save_open_board_again
  list_design "$WORK/$1"
}
same() { cmp -s "$1" "$2"; }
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
# The definitions the symbols use, one line each: its name and its lines;
# each once (a paste copies its symbol's definition into the schematic, so a
# copy's definition is listed once with the one it was copied from).
definitions() {
  awk '$1 == "definition" { n = $2; name[n] = $3; users[n] = $4; next }
       $1 == "line" { n = $2; $1 = ""; $2 = ""; lines[n] = lines[n] ";" $0 }
       END { for (n in name) if (users[n] > 0) print name[n] lines[n] }' "$1" | sort -u
}
# No message box of the program stands on the screen.
no_box() {
  for name in "^CopyAndInsertEntity$" "^Error$" "^Pelmora3$"; do
    window_named "$name" && return 1
  done
  return 0
}
cp "$WORK/listing.0" "$WORK/start"
definitions "$WORK/start" >"$WORK/d1"
set -- $(layout_point part C1)
C1X=$1 C1Y=$2
set -- $(layout_point part R2)
R2X=$1 R2Y=$2
set -- $(layout_point part R1)
R1X=$1

# ---- Rectangles across R2's value ------------------------------------------------------------
# The value's text stands under the body, its top 21 pixels below the pin line.
others() { awk -v d="$2" '!($1 == "wire" || $1 == "page" || (($1 == "symbol" || $1 == "text" || $1 == "pin") && $2 == d))' "$1" | sort; }
band $((R2X + 20)) $((R2Y + 3)) $((R2X + 70)) $((R2Y + 50))
set -- $(mouse_at)
glide "$1" "$2" $(($1 + 45)) "$2"
xdotool click 1
sleep 0.4
mouse_away
saved_as across
set -- $(awk '$1 == "symbol" && $2 == "R2" { print $5, $6 }' "$WORK/start") \
  $(awk '$1 == "symbol" && $2 == "R2" { print $5, $6 }' "$WORK/across")
DX=$(($3 - $1)) DY=$(($4 - $2))
symbol_lines "$WORK/start" R2 |
  awk -v dx="$DX" -v dy="$DY" '{ if ($1 == "symbol") { $5 += dx; $6 += dy } else { $4 += dx; $5 += dy }; print }' |
  sort >"$WORK/m1"
symbol_lines "$WORK/across" R2 | sort >"$WORK/m2"
# The net names on R2's wires (VIN and VOUT) go where the move takes those
# wires: each is to stand on a wire still.
but_riding_names() { awk '!(($1 == "label" || $1 == "labeltext") && ($NF == "VIN" || $NF == "VOUT"))'; }
others "$WORK/start" R2 | but_riding_names >"$WORK/o1"
others "$WORK/across" R2 | but_riding_names >"$WORK/o2"
if [ "$DX" -ne 0 ] && same "$WORK/m1" "$WORK/m2" && same "$WORK/o1" "$WORK/o2" &&
  [ -z "$(names_off_wires "$WORK/across")" ]; then
  passed "a rectangle across R2's value and body moved R2 whole by ($DX, $DY), its value once, nothing else"
else
  failed "a rectangle across R2's value and body did not move R2 whole by ($DX, $DY), or more changed:"
  diff "$WORK/start" "$WORK/across"
fi
xdotool key BackSpace
sleep 0.4
saved_as start2
same "$WORK/start" "$WORK/start2" || failed "Undo did not give back the design as before the rectangle across R2"

band $((R2X + 25)) $((R2Y + 24)) $((R2X + 65)) $((R2Y + 55))
set -- $(mouse_at)
glide "$1" "$2" $(($1 + 30)) "$2"
xdotool click 1
sleep 0.4
mouse_away
saved_as value
# What a text does when moved alone is its own; the definitions and the
# other symbols stay as they were.
definitions "$WORK/value" >"$WORK/d3"
awk '($1 == "symbol" || $1 == "pin" || $1 == "text") && $2 != "R2"' "$WORK/start" | sort >"$WORK/p1"
awk '($1 == "symbol" || $1 == "pin" || $1 == "text") && $2 != "R2"' "$WORK/value" | sort >"$WORK/p2"
if same "$WORK/d1" "$WORK/d3" && same "$WORK/p1" "$WORK/p2"; then
  passed "a rectangle across R2's value alone took no definition's line and moved no other symbol"
else
  failed "a rectangle across R2's value alone changed a definition's lines or another symbol:"
  diff "$WORK/start" "$WORK/value"
fi
xdotool key BackSpace
sleep 0.4

# ---- C1 and its GND leg copied and pasted ----------------------------------------------------
# The GND leg runs from C1's pin 1 left to the corner below R1's pin 1.
saved_as start
band $((R1X - 8)) $((C1Y - 14)) $((C1X + 6 * STEP / ZOOM + 8)) $((C1Y + 12))
focus_frame
xdotool key ctrl+c
sleep 0.4
if window_named "^Copy Selection$"; then
  failed "Ctrl+C asked \"Copy Selection\": the rectangle held more than graphical primitives"
  answer_box "$(xdotool search --name "^Copy Selection$" | head -n 1)" Return
fi
xdotool key Escape
sleep 0.3
mouse_away
xdotool mousemove "$C1X" $((C1Y + 30))
sleep 0.3
xdotool key ctrl+v
sleep 0.5
set -- $(mouse_at)
glide "$1" "$2" "$1" $(($2 + 60))
xdotool click 1
sleep 0.6
mouse_away
saved_as pasted
awk '$1 == "symbol"' "$WORK/pasted" >"$WORK/symbols"
cat "$WORK/symbols"
NEW=$(awk '$1 == "symbol" && $2 != "R1" && $2 != "R2" && $2 != "C1" { print $2 }' "$WORK/pasted" | head -n 1)
definitions "$WORK/pasted" >"$WORK/d2"
if [ -n "$NEW" ] && [ "$(awk '$1 == "symbol"' "$WORK/pasted" | wc -l)" -eq 4 ]; then
  passed "the paste is a placed symbol, $NEW"
  if grep -q "^text $NEW designator .* $NEW\$" "$WORK/pasted" && grep -q "^text $NEW value .* 100n\$" "$WORK/pasted"; then
    passed "$NEW shows its designator and its value 100n"
  else
    failed "$NEW does not show its designator and the value 100n:"
    grep "^text $NEW " "$WORK/pasted"
  fi
  # Its pins numbered 1 and 2, pin 1 four steps below C1's, a wire leg on it.
  set -- $(awk -v d="$NEW" '$1 == "pin" && $2 == d && $3 == 1 { print $4, $5 }' "$WORK/pasted")
  if [ -n "${2:-}" ] && grep -q "^pin $NEW 2 " "$WORK/pasted" &&
    awk -v x="$1" -v y="$2" '$1 == "wire" && (($2 == x && $3 == y) || ($4 == x && $5 == y)) { f = 1 } END { exit !f }' \
      "$WORK/pasted"; then
    passed "$NEW has its pins numbered 1 and 2 and the pasted wire leg on its pin 1"
  else
    failed "$NEW has not its pins numbered, or no wire leg on its pin 1"
  fi
else
  failed "the paste is not one placed symbol more (the symbols listed above)"
fi
if same "$WORK/d1" "$WORK/d2"; then
  passed "the definitions the symbols use are drawn as they were"
else
  failed "the definitions changed with the paste:"
  diff "$WORK/d1" "$WORK/d2"
fi
for d in R1 R2 C1; do
  symbol_lines "$WORK/start" "$d" >"$WORK/a"
  symbol_lines "$WORK/pasted" "$d" >"$WORK/b"
  same "$WORK/a" "$WORK/b" || failed "$d changed with the paste"
done
# The automatic packaging of the paste clears the undo history (as every
# wholesale change does): the next step starts from the design with C2.
cp "$WORK/pasted" "$WORK/start"

# ---- Copy Page -------------------------------------------------------------------------------
saved_as start3
# "Copy Page": the Schematic menu's item with the key C.
choose_from_menu 158 Schematic c
sleep 0.6
if within 30 no_box; then
  passed "\"Copy Page\" showed no message box"
else
  failed "\"Copy Page\" showed a message box: $(xdotool search --name "." getwindowname %@ 2>/dev/null | grep -E 'CopyAndInsertEntity|Error|Pelmora3' | head -n 1)"
  for name in "^CopyAndInsertEntity$" "^Error$" "^Pelmora3$"; do
    while window_named "$name"; do answer_box "$(xdotool search --name "$name" | head -n 1)" Return || break; done
  done
fi
mouse_away
saved_as copied
# Page 2's lines (symbols with their texts and pins, wires, labels) against
# page 1's, the designators set aside. The schematic's own lines (symbol and
# package definitions, package instances) follow the last page: they are no
# page's, nor are the gates the instances hold in use.
page_lines() {
  awk -v p="$2" '$1 == "page" { on = $2 == p; next }
    on && $1 != "definition" && $1 != "line" && $1 != "package" && $1 != "instance" && $1 != "gate"' "$1" |
    awk '{ if ($1 == "symbol") { $2 = "-"; $3 = "-" } else if ($1 == "text" || $1 == "pin") { $2 = "-" }
           if ($1 == "text" && $3 == "designator") $NF = "-"; print }' | sort
}
page_lines "$WORK/copied" 1 >"$WORK/page1"
page_lines "$WORK/copied" 2 >"$WORK/page2"
if [ -s "$WORK/page1" ] && same "$WORK/page1" "$WORK/page2"; then
  passed "page 2 holds every symbol, wire and net name of page 1 at the same places"
else
  failed "page 2 does not hold page 1's symbols, wires and net names (page 1, then page 2):"
  diff "$WORK/page1" "$WORK/page2"
fi
awk '$1 == "page" { p = $2 } p == 2 && $1 == "symbol" { print $2 }' "$WORK/copied" | sort | tr '\n' ' ' >"$WORK/designators"
echo "page 2's symbols: $(cat "$WORK/designators")"
if grep -q '^C3 C4 R3 R4 $' "$WORK/designators"; then
  passed "the copies are packaged anew as C3, C4, R3 and R4"
else
  failed "the copies are not packaged anew as C3, C4, R3 and R4"
fi
# Each copy has a package instance of its own, made of the package
# definition its original's is made of: none is loaded a second time.
for d in C3 C4 R3 R4; do
  grep -q "^instance $d $(case $d in C*) echo CAP ;; *) echo RES ;; esac) " "$WORK/copied" ||
    failed "the copy $d has no package instance of its kind"
done
if [ "$(awk '$1 == "package" { print $2 }' "$WORK/copied" | sort | uniq -d)" = "" ] &&
  [ "$(awk '$1 == "package"' "$WORK/copied" | wc -l)" -eq "$(awk '$1 == "package"' "$WORK/start3" | wc -l)" ]; then
  passed "the copies use the package definitions the schematic held: $(awk '$1 == "package" { print $2 "(" $3 ")" }' "$WORK/copied" | tr '\n' ' ')"
else
  failed "Copy Page added package definitions: $(awk '$1 == "package"' "$WORK/copied" | tr '\n' ';')"
fi
# ---- A paste while a paste is in hand ----------------------------------------------------------
# Page 2 shows the copy of C2 where C2 stands on page 1: a rectangle round
# it, Ctrl+C, Escape, the mouse to the band above the circuit and Ctrl+V:
# the ghost in hand draws the body and the pins, not only the texts. Then
# "Edit", "Paste From Clipboard" and a click: nothing lands on the copied
# symbol's place, both copies stand where the mouse put them down, and
# Undo takes both back or neither.
saved_as before_double
set -- $(awk -v d="$NEW" '$1 == "symbol" && $2 == d { print $5, $6 }' "$WORK/pasted")
SRCX=$1 SRCY=$2
SRC=$(awk -v x="$SRCX" -v y="$SRCY" '$1 == "page" { p = $2 } p == 2 && $1 == "symbol" && $5 == x && $6 == y { print $2 }' \
  "$WORK/before_double")
echo "the copy of $NEW on page 2: $SRC at $SRCX $SRCY"
set -- $(awk '$1 == "symbol" && $2 == "C1" { print $5, $6 }' "$WORK/pasted")
CX=$((C1X + (SRCX - $1) / ZOOM)) CY=$((C1Y + (SRCY - $2) / ZOOM))
band $((CX - 8)) $((CY - 14)) $((CX + 6 * STEP / ZOOM + 8)) $((CY + 12))
focus_frame
xdotool key ctrl+c
sleep 0.4
xdotool key Escape
sleep 0.3
mouse_away
# What the view draws of bodies, pins and wires: every colour but the
# background, the cross-hair, the texts' and the grid's.
strokes() { shoot; count_other "$VX" "$VY" "$VW" "$VH" 000000 FFFFFF 808000 FFFF00 F0F0F0; }
more_strokes() { [ "$(strokes)" -gt $((BEFORE + 20)) ]; }
BEFORE=$(strokes)
EX=$((VX + VW / 2)) EY=$((VY + 40))
focus_frame
xdotool mousemove $((EX + 1)) "$EY"
sleep 0.1
mouse_seen_at "$EX" "$EY"
xdotool key ctrl+v
glide "$EX" "$EY" $((EX + 15)) "$EY"
glide $((EX + 15)) "$EY" "$EX" "$EY"
poll_for 20 more_strokes
GHOST=$(strokes)
choose_from_menu 109 Edit p
glide "$EX" "$EY" $((EX + 15)) "$EY"
glide $((EX + 15)) "$EY" "$EX" "$EY"
xdotool click 1
mouse_away
poll_for 50 more_strokes
PLACED=$(strokes)
echo "body and pin pixels: $BEFORE before, $GHOST with the paste in hand, $PLACED once put down"
if [ $((PLACED - BEFORE)) -gt 20 ] && [ $((2 * (GHOST - BEFORE))) -ge $((PLACED - BEFORE)) ]; then
  passed "the paste in hand drew the symbol's body and pins ($((GHOST - BEFORE)) of $((PLACED - BEFORE)) pixels)"
else
  failed "the paste in hand drew $((GHOST - BEFORE)) pixels of body and pins, put down $((PLACED - BEFORE))"
fi
saved_as double
# The symbols the double paste added, and where.
awk '$1 == "page" { p = $2 } p == 2 && $1 == "symbol" { print $5, $6 }' "$WORK/before_double" | sort >"$WORK/s1"
awk '$1 == "page" { p = $2 } p == 2 && $1 == "symbol" { print $5, $6 }' "$WORK/double" | sort >"$WORK/s2"
ADDED=$(comm -13 "$WORK/s1" "$WORK/s2" | sort -u)
awk '$1 == "page" { p = $2 } p == 2 && $1 == "symbol"' "$WORK/double"
# Where the added symbols stand on the screen: within the band the mouse
# put them down in.
set -- $ADDED 0 0 $(awk '$1 == "symbol" && $2 == "C1" { print $5, $6 }' "$WORK/pasted")
AX=$((C1X + ($1 - $5) / ZOOM)) AY=$((C1Y + ($2 - $6) / ZOOM))
echo "the added symbols stand at $AX,$AY on the screen; the mouse put them down at $EX,$EY"
if [ "$(wc -l <"$WORK/s2")" -eq $(($(wc -l <"$WORK/s1") + 2)) ] && [ "$(echo "$ADDED" | wc -l)" -eq 1 ] &&
  [ "$(grep -c "^$SRCX $SRCY\$" "$WORK/s2")" -eq 1 ] && [ $((AX - EX)) -le 100 ] && [ $((EX - AX)) -le 100 ] &&
  [ $((AY - EY)) -le 60 ] && [ $((EY - AY)) -le 60 ]; then
  passed "the two pastes put down two symbols, both where the mouse was, none on $SRC"
else
  failed "the two pastes did not put down two symbols at the mouse alone: $(comm -13 "$WORK/s1" "$WORK/s2" | tr '\n' ';')"
fi
# The packaging of the pasted symbols clears the undo history (as after
# one paste): Undo takes both pastes back or, with no step offered, neither;
# never one without the other.
focus_frame
xdotool key BackSpace
sleep 0.6
saved_as undone_double
same_sorted_files() { [ "$(sort "$1")" = "$(sort "$2")" ]; }
if same_sorted_files "$WORK/before_double" "$WORK/undone_double" || same_sorted_files "$WORK/double" "$WORK/undone_double"; then
  passed "Undo after the two pastes took both back or neither"
else
  failed "Undo after the two pastes left the design neither as before them nor as put down:"
  diff "$WORK/double" "$WORK/undone_double"
fi
# ---- The schematic check of the two pages ----------------------------------------------------
# Each page names its own nets, so the copy's VIN and VOUT are nets of
# their own beside page 1's: Shift+F9 reports "Net defined multiple times"
# and marks each such net on its own page. The page shown (page 2, the copy)
# draws its markers (white texts) when the check's window is closed.
# The check's list, once two looks a second apart are alike and a line of it
# stands chosen (the list shows its last line chosen).
LIST_LOOK=
check_list_settled() {
  shoot
  look=$(convert "$WORK/shot.png" -crop "280x150+$((D_X + 14))+$((D_Y + 14))" +repage -depth 8 rgb:- | cksum)
  [ "$look" = "$LIST_LOOK" ] && [ "$(count_colour $((D_X + 14)) $((D_Y + 14)) 280 150 0078D7)" -gt 100 ] && return 0
  LIST_LOOK=$look
  sleep 1
  return 1
}
mouse_away
focus_frame
xdotool key shift+F9
find_dialog "^Check DRC$"
poll_for 100 check_list_settled || failed "the list of \"Check DRC\" did not settle"
press_enter_in "^Check DRC$"
mouse_away
markers_drawn() { shoot && [ "$(count_colour $VX $VY $VW $VH FFFFFF)" -gt 200 ]; }
if poll_for 50 markers_drawn; then
  passed "Shift+F9: the page shown draws its markers at once"
else
  failed "Shift+F9: the page shown draws no markers"
fi
save_open_board_again
"$PROJECTGEN" markers "$PROJECT" "$ITEM" >"$WORK/markers" || failed "the saved schematic's markers could not be read"
# Each marker as "page text x y" of its first point, sorted.
awk '$1 == "page" { p = $2; next }
     $1 == "marker" { text = $4; for (i = 5; i <= NF; i++) text = text " " $i; want = 1; next }
     $1 == "point" && want { print p "|" text "|" $2 " " $3; want = 0 }' "$WORK/markers" | sort >"$WORK/found"
for page in 1 2; do
  for net in VIN VOUT; do
    set -- $(grep "^label netname .* $net\$" "$WORK/page1" | head -n 1)
    if grep -q "^$page|Net defined multiple times|$3 $4\$" "$WORK/found"; then
      passed "page $page holds \"Net defined multiple times\" at its $net"
    else
      failed "page $page holds no \"Net defined multiple times\" at its $net (the markers:)"
      cat "$WORK/found"
    fi
  done
done
finish_checks
