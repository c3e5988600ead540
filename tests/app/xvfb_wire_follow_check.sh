#!/bin/sh
# Wires and net names that follow an edit of the README's first schematic
# (pl3_projectgen firstschematic: R1, R2 and C1 wired, packaged, net names
# VIN, VOUT and GND), on a private X server, checked by the saved design
# listed before and after each step (pl3_projectgen listing, whose
# "labeltext" lines say where each net name's text stands) and by the
# pixels of screenshots. Every step is undone (Backspace) and redone
# (Shift+Backspace): undone, the design is listed exactly as before it;
# redone, exactly as after it.
#   - "Edit", "Edit", a click on R1's body, Up, Up, Left, Enter: R1 moves, the
#     ends of the VIN and GND wires follow its pins (their wires go
#     slanted), and the names VIN and GND stay on their wires, each text
#     beside its name as before; nothing stands on no wire;
#   - the same for R2: VIN and VOUT stay on their wires;
#   - a rectangle round R1 and the VIN name (the VIN wire runs out of it and
#     follows R1's pin by its end), moved a step right and two down: R1 moves
#     whole and the VIN name stays on its wire;
#   - a wire of three legs drawn below C1 ("Insert", "Wire"), then "Edit",
#     "Edit", a click on the middle of its upright leg and a click two steps
#     left: the leg moves, the legs joined to it keep their joints (their
#     ends follow it) and nothing else changes; while the leg is in hand the
#     top leg is drawn up to it, not up to where the leg stood.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_wire_follow_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_wire_follow_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_wire_follow_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_wire_follow_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
STEP=1828800  # 1/20 inch, the grid: 15 pixels
PIXELS=$((STEP / ZOOM))
MIDDLE=1005840000  # the page's coordinate origin
saved_as() {
  save_open_board_again
  listed "$WORK/$1"
}
listed "$WORK/start"

# ---- What the listings say -------------------------------------------------------------------

# Each net name's text less its point ("name dx dy"), sorted: text_offsets FILE.
text_offsets() {
  awk '$1 == "label" && $2 == "netname" { x[$NF] = $3; y[$NF] = $4 }
       $1 == "labeltext" && $2 == "netname" { tx[$NF] = $3; ty[$NF] = $4 }
       END { for (n in x) print n, tx[n] - x[n], ty[n] - y[n] }' "$1" | sort
}
place() { awk -v d="$2" '$1 == "symbol" && $2 == d { print $5, $6 }' "$1"; }
same() { cmp -s "$1" "$2"; }

# A step undone and redone: undo_redo WHAT BEFORE AFTER (listings).
undo_redo() {
  view_key BackSpace
  saved_as undone
  same_listing "Undo of $1, against the design before it" "$WORK/$2" "$WORK/undone"
  view_key shift+BackSpace
  saved_as redone
  same_listing "Redo of $1, against the design after it" "$WORK/$3" "$WORK/redone"
}

# ---- R1, then R2, moved by the keys -----------------------------------------------------------
# move_by_keys DES: "Edit", "Edit", a click on its body, Up, Up, Left, Enter.
move_by_keys() {
  set -- $(layout_point body "$1")
  choose_from_menu 109 Edit e
  click_at "$1" "$2"
  for key in Up Up Left; do
    xdotool key "$key"
    sleep 0.2  # a person's pace on the keys
  done
  xdotool key Return
  sleep 0.4
  mouse_off_view
}
for part in R1 R2; do
  cp "$WORK/start" "$WORK/before"
  move_by_keys "$part"
  saved_as after
  set -- $(place "$WORK/before" "$part") $(place "$WORK/after" "$part")
  if [ $# -eq 4 ] && [ "$3" -eq $(($1 - STEP)) ] && [ "$4" -eq $(($2 - 2 * STEP)) ]; then
    passed "$part moved a step left and two up"
  else
    failed "$part did not move a step left and two up ($*)"
  fi
  OFF=$(names_off_wires "$WORK/after" | tr '\n' ' ')
  if [ -z "$OFF" ]; then
    passed "after $part's move every net name stands on a wire"
  else
    failed "after $part's move the names $OFF stand on no wire"
    grep -E '^(wire|label) ' "$WORK/after"
  fi
  if [ "$(text_offsets "$WORK/before")" = "$(text_offsets "$WORK/after")" ]; then
    passed "after $part's move each net name's text stands beside it as before"
  else
    failed "after $part's move the net names' texts moved apart from them:"
    text_offsets "$WORK/before"
    text_offsets "$WORK/after"
  fi
  undo_redo "$part's move" before after
  # The next part starts from the page as it was.
  view_key BackSpace
  saved_as start
  same "$WORK/start" "$WORK/before" || failed "a second Undo did not give back the design as before $part's move"
done

# ---- A rectangle round R1 and the VIN name -----------------------------------------------------
set -- $(layout_point part R1)
R1X=$1 R1Y=$2
set -- $(layout_point net VIN)
focus_frame
xdotool mousemove $((R1X - 10)) $((R1Y - 12))
sleep 0.3  # a person's pace: the view sees the mouse arrive before the press
xdotool mousedown 1
glide $((R1X - 10)) $((R1Y - 12)) $(($1 + 8)) $((R1Y + 12))
xdotool mouseup 1
sleep 0.4
set -- $(pointer_at)
glide "$1" "$2" $(($1 + PIXELS)) $(($2 + 2 * PIXELS))
xdotool click 1
sleep 0.4
mouse_off_view
saved_as boxed
set -- $(place "$WORK/start" R1) $(place "$WORK/boxed" R1)
if [ $# -eq 4 ] && [ "$3" -eq $(($1 + STEP)) ] && [ "$4" -eq $(($2 + 2 * STEP)) ]; then
  passed "R1 in a rectangle with the VIN name moved a step right and two down"
else
  failed "R1 in a rectangle with the VIN name did not move a step right and two down ($*)"
fi
OFF=$(names_off_wires "$WORK/boxed" | tr '\n' ' ')
if [ -z "$OFF" ]; then
  passed "the VIN name taken with R1 stays on its wire"
else
  failed "after the rectangle's move the names $OFF stand on no wire"
fi
undo_redo "the rectangle's move" start boxed
view_key BackSpace
saved_as start

# ---- A wire leg dragged ------------------------------------------------------------------------
INCH=36576000
at() { echo "$(sx $((MIDDLE + $1 * INCH / 1000))) $(sy $((MIDDLE + $2 * INCH / 1000)))"; }
world() { echo "$((MIDDLE + $1 * INCH / 1000)) $((MIDDLE + $2 * INCH / 1000))"; }
# Top leg 0.1 to 0.4 inch right at 0.4 inch down, the upright at 0.4 inch
# right down to 0.55 inch, the bottom leg back to the page's middle.
choose_from_menu 211 Insert w
for point in "100 400" "400 400" "400 550" "0 550"; do click_at $(at $point); done
xdotool key Escape
sleep 0.3
mouse_off_view
saved_as drawn
set -- $(world 100 400) $(world 400 400) $(world 400 550) $(world 0 550)
LEGS="wire $1 $2 $3 $4|wire $3 $4 $5 $6|wire $5 $6 $7 $8"
grep -q "^wire $3 $4 $5 $6$" "$WORK/drawn" || failed "the upright leg was not drawn as the clicks gave it"
cp "$WORK/shot.png" "$WORK/drawn.png"
set -- $(at 400 475)
choose_from_menu 109 Edit e
click_at "$1" "$2"
set -- $(pointer_at)
glide "$1" "$2" $(($1 - 2 * PIXELS)) "$2"
within 50 view_still
# While the leg is in hand: the top leg's row from just right of where the
# leg goes to where it stood holds none of the wires' red.
set -- $(at 400 400)
OLDX=$1 ROW=$2
BEYOND=$(count_colour $((OLDX - 2 * PIXELS + 3)) $((ROW - 1)) $((2 * PIXELS)) 3 FF0000)
if [ "${BEYOND:-99}" -le 2 ]; then
  passed "while the leg is in hand the top leg is drawn up to it"
else
  failed "while the leg is in hand the top leg is still drawn to where the leg stood ($BEYOND red pixels there)"
fi
xdotool click 1
sleep 0.4
mouse_off_view
saved_as dragged
set -- $(world 100 400) $(world 300 400) $(world 300 550) $(world 0 550)
{
  grep -v -E "^($LEGS)$" "$WORK/drawn"
  printf 'wire %s %s %s %s\nwire %s %s %s %s\nwire %s %s %s %s\n' "$1" "$2" "$3" "$4" "$3" "$4" "$5" "$6" "$5" "$6" "$7" "$8"
} | sort >"$WORK/wanted"
if same "$WORK/wanted" "$WORK/dragged"; then
  passed "the dragged leg took the ends of the legs joined to it, and nothing else changed"
else
  failed "the legs joined to the dragged one did not keep their joints (wanted, then saved):"
  diff "$WORK/wanted" "$WORK/dragged"
fi
undo_redo "the leg's drag" drawn dragged
finish_checks
