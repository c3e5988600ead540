#!/bin/sh
# Pastes of packaged parts use the package definitions the schematic holds,
# and F8's "Name" edit is a step that is undone and redone, on a private X
# server: the README's first schematic (pl3_projectgen firstschematic: R1,
# R2 of the package RES and C1 of CAP) opened through the explorer, every
# step saved and listed (pl3_projectgen listing, whose "package" lines count
# each package definition's instances and whose "instance" lines give each
# instance's attributes):
#   - F8 over R1, its "Name" cell (the first row) made RESX, OK: R1's
#     instance is saved with NAME=RESX, the Edit menu reads "Undo Edit
#     package attributes", Backspace gives the design back as before F8 and
#     Shift+Backspace as after it;
#   - a rectangle round C1's pins, Ctrl+C, Escape, then Ctrl+V and a click
#     lower, twice: each copy is packaged into an instance of its own of the
#     one CAP definition the schematic holds (no second CAP definition is
#     saved).
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_package_steps_check.png in OUTPUT_DIR, and
# XVFB_SHOTS names a folder that keeps all of them.
#   usage: xvfb_package_steps_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_package_steps_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_steps_check.png
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_schematic_steps.sh"
use_newer_release

open_first_schematic
echo "view ${VW}x${VH} at $VX,$VY"
set -- $(layout_point body C1)
C1X=$1 C1Y=$2
set -- $(layout_point part C1)
PIN1X=$1 PIN1Y=$2
set -- $(layout_point body R1)
R1X=$1 R1Y=$2
echo "package lines as written:"
grep '^package ' "$WORK/listing.0"
# The package lines of a listing: packages FILE.
packages() { awk '$1 == "package"' "$WORK/$1" | tr '\n' ';'; }
instance_line() { awk -v d="$2" '$1 == "instance" && $2 == d' "$WORK/$1"; }

# ---- F8's Name ---------------------------------------------------------------------------------------
saved_as before_name
key_over "$R1X" "$R1Y" F8
edit_value_cell "Edit Package Instance Attributes" 0 all RESX
mouse_away
saved_as after_name
case "$(instance_line after_name R1)" in
  *NAME=RESX*) passed "F8 saved R1's instance with NAME=RESX" ;;
  *) failed "F8 did not give R1's instance the name RESX: $(instance_line after_name R1)" ;;
esac
check_menu_line 0 "Undo Edit package attributes" "after F8's Name edit"
undo_redo "F8's Name edit" before_name after_name

# ---- Two pastes of C1 ----------------------------------------------------------------------------
# A rectangle round C1's pins takes C1 alone: the wires run out of it.
set -- $(layout_point body R1)
band $(($1 - 60)) $((PIN1Y - 14)) $((PIN1X + 6 * 1828800 / ZOOM + 10)) $((PIN1Y + 12))
key_over "$C1X" $((C1Y + 30)) ctrl+c
xdotool key Escape
sleep 0.3
for drop in 45 90; do
  key_over "$C1X" $((C1Y + 30)) ctrl+v
  sleep 0.5
  set -- $(pointer_at)
  glide "$1" "$2" "$1" $(($2 + drop))
  xdotool click 1
  sleep 0.5
  mouse_away
done
saved_as pasted
[ "$(awk '$1 == "symbol"' "$WORK/pasted" | wc -l)" -eq 5 ] && passed "the two pastes put down two symbols" ||
  failed "the two pastes did not put down two symbols"
if [ "$(awk '$1 == "package" && $2 == "CAP"' "$WORK/pasted" | wc -l)" -eq 1 ] &&
  awk '$1 == "package" && $2 == "CAP" && $3 == 3 { found = 1 } END { exit !found }' "$WORK/pasted"; then
  passed "the copies were packaged into instances of the one CAP definition: $(packages pasted)"
else
  failed "the pastes left the package definitions $(packages pasted) (written: $(packages listing.0))"
fi
shoot
finish_checks
