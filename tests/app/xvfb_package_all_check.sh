#!/bin/sh
# "Symbols", "Package All" as a designer meets it, on a private X server. A
# schematic of one unpackaged symbol without a "DEFAULT_PACKAGE" attribute
# (pl3_projectgen packagesymbol) is opened through "File", "Open
# General..." and the explorer, and a library holding the package "DUAL"
# the symbol fits is written beside it; then:
#   - "Package All" packages nothing and says so in a box captioned
#     "Package All" (Enter closes it), and the saved design's log names the
#     symbol and why ("... was not packaged: it has no DEFAULT_PACKAGE
#     attribute."); the listing is the one before;
#   - F7 over the symbol, "New Attribute": "Default_package" (as a designer
#     types it) naming the library as the host writes paths and the package
#     after a "/"; OK;
#   - "Package All" again packages the symbol, no box: the saved listing
#     names it U1.
# The last screenshot is kept as xvfb_package_all_check.png in OUTPUT_DIR.
#   usage: xvfb_package_all_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_all_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_all_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_all_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

PROJECT="$WORK/Plain.p3p" ITEM=Main
"$PROJECTGEN" packagesymbol "$PROJECT" "$ITEM" >"$WORK/layout" || fail "the test project could not be written"
# The library: written beside a project of its own, which the check leaves.
"$PROJECTGEN" packagesymbol "$WORK/Library.p3p" Main "$WORK/Parts.p3l" >/dev/null ||
  fail "the test library could not be written"
open_unpackaged_symbol

# "Symbols" (the eighth item of a maximised schematic's bar), "Package All"
# (its third item).
package_all() { choose_from_menu 290 Symbols Down Down Down Return; }

# ---- Nothing to package: the box and the log say why -----------------------------------------
package_all
if within 50 window_named "^Package All$"; then
  passed "Package All that packaged nothing said so in a box"
  find_dialog "^Package All$"
  shoot
  check_dialog_drawn 400
  press_enter_in "^Package All$"
else
  failed "Package All packaged nothing and said nothing"
fi
save_open_board_again
list_design "$WORK/listing.1"
same_listing "Package All without an attribute" "$WORK/listing.0" "$WORK/listing.1"
"$PROJECTGEN" loglines "$PROJECT" "$ITEM" >"$WORK/log" || fail "the saved schematic's log could not be read"
if grep -q 'on page 1 was not packaged: it has no DEFAULT_PACKAGE attribute\.$' "$WORK/log"; then
  passed "the log names the symbol left and why"
else
  cat "$WORK/log"
  failed "the log does not say why the symbol was left"
fi

# ---- F7: the attribute as a designer types it -------------------------------------------------
focus_frame
xdotool mousemove $((SX + 1)) "$SY"
mouse_seen_at "$SX" "$SY"
xdotool key F7
find_dialog "^Edit Symbol Instance Attributes$"
add_attribute_and_close "^Edit Symbol Instance Attributes$" Default_package "$WORK/Parts.p3l/DUAL"

package_all
if within 10 window_named "^Package All$"; then
  press_enter_in "^Package All$"
  failed "Package All said it packaged nothing after the attribute was added"
fi
save_open_board_again
list_design "$WORK/listing.2"
if grep -q '^symbol U1 1 ' "$WORK/listing.2"; then
  passed "Package All packaged the symbol from \"Default_package\" naming /…/Parts.p3l/DUAL: U1"
else
  grep '^symbol ' "$WORK/listing.2"
  failed "Package All did not package the symbol from the attribute"
fi
shoot
finish_checks
