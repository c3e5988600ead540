#!/bin/sh
# Pads put into a footprint and named, as a designer does it, on a private X
# server, each step saved (F2) and the symbol read back by our reader
# (pl3_projectgen pads). The library of pl3_projectgen footprint holds the
# pad stack "Round" and the PCB symbol "SOIC6": six pads "1" to "6" on the
# 1 mm grid, a silkscreen frame of four lines round them, no designator.
# Opened from the explorer:
#   - "Insert", "Pad..." hangs a pad on the mouse; carried to a point between
#     grid points and put down by a click, it is stored on the grid point
#     under the cross-hair, and drawn there;
#   - after "Insert", "Straight Line" has drawn a silkscreen line, the Insert
#     menu still offers "Pad...", "Pad Matrix..." and "Designator Locator";
#   - a rectangle round the whole symbol takes its pads and its frame's
#     lines: "N" opens "Name Pads", the names typed there ("A1", "A2") name
#     the pads and no digit reaches the view; the pads stay where they stood
#     and the lines are kept;
#   - the named pads show their names inside them, zoomed in too (pads cut
#     by the view's edge among them), and zoomed out all six or none;
#   - "Insert", "Designator Locator" put down by a click is drawn there at
#     once, with nothing else repainting the view;
#   - "View", "Fit To Window" brings the whole symbol into the view;
#   - a new symbol made mechanical ("Symbol", "Mechanical") offers
#     "Mechanical Pad..." first in its Insert menu, and "Symbol",
#     "Electrical" gives "Pad..." and "Pad Matrix..." back.
#   usage: xvfb_footprint_pads_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_footprint_pads_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_footprint_pads_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_footprint_pads_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

LIBRARY="$WORK/Footprints.p3l"
"$PROJECTGEN" footprint "$LIBRARY" SOIC6 >"$WORK/layout" || fail "no footprint library written"
set -- $(grep '^view ' "$WORK/layout")
ZOOM=${2:-} ORIGINX=${3:-} ORIGINY=${4:-}
[ -n "$ORIGINY" ] || fail "the footprint library's view was not printed"
PADS="$WORK/Pads.p3l"
"$PROJECTGEN" padlibrary "$PADS" Round >/dev/null || fail "no pad library written"
MM=1440000
PAD=555555  # a pad's copper as the symbol editor draws it
NAME=FFFFFF # a pad's name, drawn over its copper

listed() { "$PROJECTGEN" pads "$LIBRARY" SOIC6 >"$WORK/$1" || fail "the saved symbol could not be read"; }
pads_of() { grep '^pad ' "$WORK/$1"; }
count_pads() { grep -c '^pad ' "$WORK/$1"; }
# Screen pixels of a world point of the view, and back.
sx() { echo $((VX + $1 / ZOOM - ORIGINX)); }
sy() { echo $((VY + $1 / ZOOM - ORIGINY)); }
wx() { echo $((($1 - VX + ORIGINX) * ZOOM)); }
wy() { echo $((($1 - VY + ORIGINY) * ZOOM)); }
# The nearest whole millimetre of a world value.
nearest_mm() { echo $(((($1 + MM / 2) / MM) * MM)); }
save_and_list() {
  save_library_item
  listed "$1"
}
LIBRARY_SAVED=$(stat -c %y "$LIBRARY")

pad_pixels() {
  shoot
  count_colour $(($1 - 8)) $(($2 - 8)) 16 16 "$PAD"
}
pad_drawn_at() { [ "$(pad_pixels "$1" "$2")" -ge 120 ]; }

start_xvfb
start_program
open_explorer "$LIBRARY"
open_second_explorer_item
wait_for 100 "no symbol window after the explorer" view_shown
find_view
mouse_off_view
listed before
[ "$(count_pads before)" -eq 6 ] || fail "SOIC6 was not read back with its six pads"

# ---- "N" on a rectangle that took the pads and the frame's lines -------------------------------

# The symbol's extent on the screen, from its frame's lines, and a rectangle
# dragged round it all.
# "line LAYER X1 Y1 X2 Y2"
set -- $(grep '^line ' "$WORK/before" | awk 'NR == 1 { lx = hx = $3; ly = hy = $4 }
  { for (i = 3; i <= 5; i += 2) { if ($i < lx) lx = $i; if ($i > hx) hx = $i }
    for (i = 4; i <= 6; i += 2) { if ($i < ly) ly = $i; if ($i > hy) hy = $i } } END { print lx, ly, hx, hy }')
[ "$#" -eq 4 ] || fail "the symbol's frame was not listed"
RX0=$(($(sx "$1") - 20)) RY0=$(($(sy "$2") - 20)) RX1=$(($(sx "$3") + 20)) RY1=$(($(sy "$4") + 20))
focus_frame
xdotool mousemove "$RX0" "$RY0"
sleep 0.3  # a hand's pace before the drag
xdotool mousedown 1
glide "$RX0" "$RY0" "$RX1" "$RY1"
xdotool mouseup 1
set -- $(pads_of before | awk 'NR == 1 { print $2, $3 }')
pad_gone_from() { [ "$(pad_pixels "$1" "$2")" -lt 40 ]; }
wait_for 50 "the rectangle took no pad" pad_gone_from "$(sx "$1")" "$(sy "$2")"
focus_frame
xdotool key n
if poll_for 50 window_named "^Name Pads$"; then
  passed "\"N\" on a rectangle that took pads and lines opens \"Name Pads\""
  NAMING=$(xdotool search --name "^Name Pads$" | head -n 1)
  focus_window "$NAMING"
  xdotool type --delay 30 "A1"
  xdotool key Tab
  xdotool type --delay 30 "A2"
  answer_box "$NAMING" Return
else
  failed "\"N\" on a rectangle that took pads and lines opened no \"Name Pads\""
  # What a designer types next.
  xdotool type --delay 30 "A1"
  xdotool key Tab
  xdotool type --delay 30 "A2"
  xdotool key Return
fi
mouse_off_view
save_and_list named
# Left to right, top to bottom: 1 and 6, 2 and 5, 3 and 4.
names=$(pads_of named | sort -k3,3n -k2,2n | awk '{ printf "%s ", $5 }')
places() { pads_of "$1" | awk '{ print $2, $3 }' | sort; }
if [ "$names" = "A1 A2 A3 A4 A5 A6 " ] && [ "$(places before)" = "$(places named)" ] &&
  [ "$(grep -c '^line ' "$WORK/named")" -eq "$(grep -c '^line ' "$WORK/before")" ]; then
  passed "the pads are named A1 to A6 left to right, top to bottom, where they stood; the lines are kept"
else
  failed "after naming the pads read: $names; stored at $(places named | tr '\n' ';') (from $(places before | tr '\n' ';'))"
fi
set -- $(pads_of named | awk 'NR == 1 { print $2, $3 }')
if pad_drawn_at "$(sx "$1")" "$(sy "$2")"; then
  passed "the view stands as it stood: no typed digit zoomed it"
else
  failed "the view moved or zoomed while the names were typed"
fi

# ---- The designator locator is drawn where a click puts it down ------------------------------

SILK=FFFF00
DX=$((VX + VW / 2)) DY=$((VY + 40))
mouse_seen_at "$DX" "$DY"
alt_menu i d
glide "$DX" "$DY" $((DX + 40)) $((DY + 20))
DX=$((DX + 40)) DY=$((DY + 20))
xdotool click 1
mouse_off_view
designator_drawn() {
  shoot
  [ "$(count_colour $((DX - 30)) $((DY - 15)) 60 30 "$SILK")" -ge 40 ]
}
save_and_list designated
if grep -q '^designator ' "$WORK/designated" && poll_for 30 designator_drawn; then
  passed "the designator locator put down by a click is drawn there at once"
else
  failed "after the click the view shows $(count_colour $((DX - 30)) $((DY - 15)) 60 30 "$SILK") silkscreen pixels where the designator was put down ($(grep -c '^designator ' "$WORK/designated") stored)"
fi

# ---- A pad put down between grid points lands on the grid point --------------------------------

# A point a third of a millimetre off the grid both ways, below the pads.
set -- $(pads_of before | awk 'NR == 1 { print $2, $3 }')
GX=$(($1 + 2 * MM)) GY=$(($2 + 9 * MM))
MX=$(sx $((GX + MM / 3))) MY=$(sy $((GY + MM / 3)))
# The menu is worked by its keys with the mouse resting over the view.
mouse_seen_at $((MX - 40)) $((MY - 30))
insert_pad_from "$PADS"
glide $((MX - 40)) $((MY - 30)) "$MX" "$MY"
wait_for 50 "no pad rides on the mouse after \"Pad...\"" crosshair_near "$MX" "$MY"
AX=$(nearest_mm "$(wx "$MX")") AY=$(nearest_mm "$(wy "$MY")")
xdotool click 1
mouse_off_view
save_and_list inserted
set -- $(pads_of inserted | awk -v n="$(pads_of before | awk '{ print $2 "," $3 }' | tr '\n' ' ')" \
  'index(" " n, " " $2 "," $3 " ") == 0 { print $2, $3 }')
if [ "$(count_pads inserted)" -eq 7 ] && [ "$#" -eq 2 ] && [ "$1" -eq "$AX" ] && [ "$2" -eq "$AY" ] &&
  pad_drawn_at "$(sx "$1")" "$(sy "$2")"; then
  passed "\"Pad...\" put down between grid points stands on the grid point under the cross-hair ($1 $2), drawn there"
else
  failed "\"Pad...\" put down at the mouse $MX,$MY (grid point $AX $AY) is stored at: $* ($(count_pads inserted) pads)"
fi

# ---- The Insert menu after a silkscreen line ---------------------------------------------------

choose_from_insert l
LY=$((VY + VH - 25))
click_track $((VX + 30)) "$LY" $((VX + 90)) "$LY"
focus_frame
xdotool key Escape
mouse_off_view
# "Pad..." is the Insert menu's first line: Return on it opens the pad library.
alt_menu i Return
if poll_for 50 window_focused "^Open$"; then
  passed "after a silkscreen line the Insert menu's first line is still \"Pad...\""
  xdotool key Escape
  wait_for 50 "the open dialog stayed" no_window_named "^Open$"
else
  failed "after a silkscreen line \"Insert\" and its first line opened no pad library"
  focus_frame
  xdotool key Escape
fi
focus_frame
xdotool key alt+i
sleep 0.6
xdotool key m
if poll_for 50 window_named "^Pad Matrix$"; then
  passed "after a silkscreen line the Insert menu still offers \"Pad Matrix...\""
  answer_box "$(xdotool search --name "^Pad Matrix$" | head -n 1)" Escape
else
  failed "after a silkscreen line \"Insert\", \"m\" opened no \"Pad Matrix\""
fi
mouse_off_view

# ---- Pad names at another zoom ----------------------------------------------------------------

name_pixels() {
  shoot
  count_colour "$VX" "$VY" "$VW" "$VH" "$NAME"
}
mouse_off_view
SHOWN=$(name_pixels)
focus_frame
xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
sleep 0.3  # the view sees the mouse arrive before the wheel
view_changes 50 "the wheel did not zoom the view" xdotool click 4
# Zoomed in, the frame's lines run across the whole view as the cross-hair's
# row would: the view is waited for with no cross-hair column, at rest.
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
no_crosshair_column() {
  shoot
  set -- $(light_lines "$VX" "$VY" "$VW" "$VH")
  [ "${2:-1}" -eq 0 ] && view_still
}
wait_for 50 "the zoomed view did not come to rest with the mouse off it" no_crosshair_column
ZOOMED=$(name_pixels)
# A glyph may fall a pixel apart at another scale: nine tenths of the pixels.
if [ "$SHOWN" -gt 0 ] && [ $((ZOOMED * 10)) -ge $((SHOWN * 9)) ]; then
  passed "zoomed in, every pad still shows its name ($ZOOMED name pixels, $SHOWN before)"
else
  failed "zoomed in, the pads show $ZOOMED name pixels where they showed $SHOWN"
fi

# Zoomed out step by step, the six pads (all of one size) show their names
# all or none: the names in the view, each grown into one blob, counted.
named_pads() {
  convert "$WORK/shot.png" -crop "${VW}x${VH}+$VX+$VY" +repage -fill black +opaque "#$NAME" \
    -morphology Dilate Square:3 -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    grep -c 'srgb(255,255,255)'
}
COUNTS=
for step in 1 2 3 4 5; do
  focus_frame
  xdotool mousemove $((VX + VW / 2)) $((VY + VH / 2))
  sleep 0.3  # the view sees the mouse arrive before the wheel
  view_changes 50 "the wheel did not zoom the view out" xdotool click 5
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
  wait_for 50 "the zoomed view did not come to rest with the mouse off it" view_clear_and_still
  COUNTS="$COUNTS $(named_pads)"
done
if echo "$COUNTS" | grep -qvE '^( (0|6))+$'; then
  failed "zoomed out step by step, the pads showing names were:$COUNTS (of 6)"
else
  passed "zoomed out step by step, the six pads show their names all or none:$COUNTS"
fi

# ---- Fit To Window ----------------------------------------------------------------------------

# Zoomed out, the pads are small; "View", "Fit To Window" brings the whole
# symbol into the view, its pads grown with it.
pad_copper() {
  shoot
  count_colour "$VX" "$VY" "$VW" "$VH" "$PAD"
}
mouse_off_view
SMALL=$(pad_copper)
alt_menu v f
# The fit puts the mouse on the view's middle: the hand takes it off again.
xdotool mousemove $((VX + 10)) $((VY + 10))
sleep 0.3  # a person's pace: the view sees the mouse before it leaves
mouse_off_view
fitted() { [ "$(pad_copper)" -gt $((SMALL * 4 + 400)) ] && view_still; }
if poll_for 50 fitted; then
  passed "\"Fit To Window\" shows the symbol's pads across the view ($(pad_copper) pad pixels, $SMALL zoomed out)"
else
  failed "after \"Fit To Window\" the view shows $(pad_copper) pad pixels ($SMALL zoomed out)"
fi

# ---- A mechanical symbol's Insert menu, and the way back -------------------------------------

# Whether "Insert" and Return on its first line open the pad library.
first_insert_line_opens_pads() {
  alt_menu i Return
  if poll_for 50 window_focused "^Open$"; then
    xdotool key Escape
    wait_for 50 "the open dialog stayed" no_window_named "^Open$"
    return 0
  fi
  focus_frame
  xdotool key Escape
  return 1
}
# "Symbol" (Alt and its mnemonic) and an item by its key.
choose_from_symbol() {
  focus_frame
  xdotool key alt+s
  sleep 0.6
  xdotool key "$1"
  sleep 0.6
}
# File, New, New PCB Symbol... beside the open symbol (its window's menu
# button stands first in the bar).
new_item y "Create New PCB Symbol" document
choose_from_symbol m
if first_insert_line_opens_pads; then
  passed "a mechanical symbol's Insert menu offers \"Mechanical Pad...\" first"
else
  failed "a mechanical symbol's Insert menu offers no pad first"
fi
choose_from_symbol e
focus_frame
xdotool key alt+i
sleep 0.6
xdotool key m
if poll_for 50 window_named "^Pad Matrix$" && answer_box "$(xdotool search --name "^Pad Matrix$" | head -n 1)" Escape &&
  first_insert_line_opens_pads; then
  passed "\"Symbol\", \"Electrical\" gives \"Pad...\" and \"Pad Matrix...\" back"
else
  failed "after \"Symbol\", \"Electrical\" the Insert menu lacks \"Pad...\" or \"Pad Matrix...\""
fi

finish_checks
