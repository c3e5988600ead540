#!/bin/sh
# The Package Symbol key as a designer uses it, checked on a private X server
# by the pixels of screenshots. A project made by pl3_projectgen (a schematic
# of one unpackaged box-shaped symbol and a loaded package it fits) is opened
# through "File", "Open General..." and the explorer, with automatic
# annotation off in the user's registry; then, with the mouse on the
# symbol's top edge:
#   - F4 opens the packaging pop-up at the mouse; Down, Down, Right and Enter
#     choose the loaded package from "New from loaded definition", and
#     "Enter Package Name" asks for the new instance's name (typed, OK);
#   - F4 again unpackages the symbol, which shows no pop-up;
#   - F4 once more shows the pop-up again (the symbol is unpackaged), and
#     Escape closes it;
#   - Shift+F4 opens the in-gate pop-up, whose definition's second gate
#     choice packages the symbol (named in "Enter Package Name" again),
#     which the next F4 unpackages silently;
#   - "Symbols", "Package All" packages the symbol into the library package
#     its "DEFAULT_PACKAGE" attribute names (a new instance, named in "Enter
#     Package Name"), which the next F4 unpackages silently.
# The last screenshot is kept as xvfb_package_symbol_check.png in OUTPUT_DIR.
#   usage: xvfb_package_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_symbol_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_symbol_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"

PROJECT="$WORK/Packaging.p3p"
"$PROJECTGEN" packagesymbol "$PROJECT" Main "$WORK/Packages.p3l" >"$WORK/layout" ||
  fail "the test project could not be written"
read_symbol_layout

start_xvfb
# The user's registry as a first start copies it, with automatic annotation
# off: a new package instance is then named by the user.
DATA=$(cd "$(dirname "$0")/../../data" && pwd)
DATAPATH=$(printf 'C:%s' "$DATA" | tr '/' '\\' | sed 's/\\/\\\\/g')
mkdir -p "$XDG_CONFIG_HOME/pelmora3"
CONFIGPATH=$(printf 'C:%s' "$XDG_CONFIG_HOME/pelmora3" | tr '/' '\\' | sed 's/\\/\\\\/g')
sed -e "s|%DATA%|$DATAPATH|g" -e "s|%CONFIG%|$CONFIGPATH|g" \
  -e 's|<key name="Initialisation">|&<value name="AutoAnnotateSymbols" type="REG_DWORD" data="0"/>|' \
  "$DATA/registry-defaults.xml" >"$XDG_CONFIG_HOME/pelmora3/registry-user.xml"
grep -q 'AutoAnnotateSymbols" type="REG_DWORD" data="0"' "$XDG_CONFIG_HOME/pelmora3/registry-user.xml" ||
  fail "the registry was not written"
start_program
open_through_explorer "$PROJECT"
SX=$((SYMBOLX / ZOOM - ORIGINX + VX))
SY=$((SYMBOLY / ZOOM - ORIGINY + VY))
echo "view ${VW}x${VH} at $VX,$VY; the symbol's top edge at $SX,$SY"

# "Enter Package Name": its window, its face (#F0F0F0) on the screen, a name
# typed and OK (Enter); 0 when it was shown and went.
name_package() {
  within 50 window_named "^Enter Package Name$" || return 1
  sleep 0.4
  shoot
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^Enter Package Name$" | head -n 1)" |
    sed 's/^/NAME_/')"
  face=$(count_colour "$NAME_X" "$NAME_Y" "$NAME_WIDTH" "$NAME_HEIGHT" F0F0F0)
  echo "Enter Package Name at ${NAME_WIDTH}x${NAME_HEIGHT}+$NAME_X+$NAME_Y: $face face pixels"
  [ "${face:-0}" -gt $((NAME_WIDTH * NAME_HEIGHT / 3)) ] || return 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  within 30 window_gone "^Enter Package Name$"
}
press_f4_on_symbol() {
  focus_frame
  xdotool mousemove "$SX" "$SY"
  sleep 0.4
  xdotool key F4
}

if popup_shown; then fail "a pop-up stands on the view before F4"; fi
press_f4_on_symbol
if within 50 popup_shown; then
  passed "F4 on the unpackaged symbol opened the packaging pop-up"
else
  fail "F4 on the symbol opened no pop-up"
fi
# "No free packages" (grayed), the separator skipped, "New from loaded
# definition", its first entry "DUAL".
xdotool key Down Down Right
sleep 0.4
xdotool key Return
within 30 popup_gone || fail "the pop-up stayed after the choice"
if name_package U7; then
  passed "the new instance was named in \"Enter Package Name\""
else
  failed "no \"Enter Package Name\" dialog named the new instance"
fi
sleep 0.8

press_f4_on_symbol
sleep 1.5
if popup_shown; then
  xdotool key Escape
  failed "F4 on the packaged symbol showed the pop-up: the choice did not package it"
else
  passed "F4 on the packaged symbol unpackaged it without a pop-up"
fi

press_f4_on_symbol
if within 50 popup_shown; then
  passed "F4 on the unpackaged symbol again showed the pop-up"
else
  failed "F4 after unpackaging showed no pop-up"
fi
xdotool key Escape
within 30 popup_gone || failed "Escape left the pop-up open"

# Shift+F4, the in-gate pop-up: "New from loaded definition", "DUAL", its
# second gate choice "B".
focus_frame
xdotool mousemove "$SX" "$SY"
sleep 0.4
xdotool key shift+F4
if within 50 popup_shown; then
  passed "Shift+F4 opened the in-gate pop-up"
  xdotool key Down Down Right
  sleep 0.4
  xdotool key Right
  sleep 0.4
  xdotool key Down Return
  within 30 popup_gone || fail "the in-gate pop-up stayed after the choice"
  name_package U8 || failed "no \"Enter Package Name\" dialog named the in-gate instance"
  sleep 0.8
  press_f4_on_symbol
  sleep 1.5
  if popup_shown; then
    xdotool key Escape
    failed "the in-gate choice did not package the symbol"
  else
    passed "the in-gate choice packaged the symbol; F4 unpackaged it"
  fi
else
  failed "Shift+F4 opened no pop-up"
fi

# "Symbols" (the eighth item of a maximised schematic's bar), "Package All"
# (its third item).
choose_from_menu 290 Symbols Down Down Down Return
if name_package U9; then
  passed "Package All named its new instance in \"Enter Package Name\""
  sleep 0.8
  press_f4_on_symbol
  sleep 1.5
  if popup_shown; then
    xdotool key Escape
    failed "Package All did not package the symbol"
  else
    passed "Package All packaged the symbol; F4 unpackaged it"
  fi
else
  failed "Package All asked for no package name"
fi
shoot
finish_checks
