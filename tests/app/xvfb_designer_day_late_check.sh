#!/bin/sh
# The second half of the designer's day on its own: a routed board made by
# pl3_projectgen (two placed symbols joined by a track, a second track below
# them) and a schematic in one project stand in for what the first half
# saves, and
# designer_day_late (xvfb_designer_day_late.sh) takes it from there: outputs,
# the 3D view, a script, the SPICE console, save, a new start and a damaged
# copy.
#   usage: xvfb_designer_day_late_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_designer_day_late_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_designer_day_late_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
. "$(dirname "$0")/xvfb_designer_day_late.sh"

# The board and a schematic ("Amp", listed above the board in the explorer)
# in one project, as the first half leaves them.
"$PROJECTGEN" macroblock "$WORK/Board.p3p" Main >/dev/null &&
  "$PROJECTGEN" packagesymbol "$WORK/Sheet.p3p" Amp >/dev/null &&
  "$PROJECTGEN" merge "$WORK/Day.p3p" "$WORK/Board.p3p" "$WORK/Sheet.p3p" ||
  fail "the routed board and its schematic could not be written"
# The program as the README's run command installs it, with the install
# folder's bill of materials script.
install_program "$PL3"
start_xvfb
designer_day_late "$WORK/Day.p3p"
finish_checks
