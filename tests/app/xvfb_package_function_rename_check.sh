#!/bin/sh
# A function renamed in a package's function table, as a librarian does it on
# a private X server with xdotool: a new package of 3 pins whose table holds
# IN and OUT, rows 1 and 3 given IN and row 2 OUT; then "Tools", "Edit
# Function Table...", IN selected, "Edit...", INPUT typed over it, Enter and
# "Close". The rows that used IN follow the new name: the package saved after
# lists rows 1 and 3 with INPUT and row 2 still with OUT, and row 1's
# Function cell is not left empty on the screen.
#   usage: xvfb_package_function_rename_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_package_function_rename_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
PROJECTGEN=${2:?usage: xvfb_package_function_rename_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_package_function_rename_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

open_new_package 3 IN OUT
choose_function 0 I
choose_function 1 O
choose_function 2 I

# Row 1's Function cell inside its borders (the point "cell" gives stands
# near its left edge): what is drawn there other than
# its white is its text.
set -- $(cell 1 0)
FUNCTION_CELL="$(($1 - 8)) $(($2 - 6)) 86 12"
cell_written() {
  shoot
  [ "$(count_other $FUNCTION_CELL FFFFFF)" -gt 20 ]
}
xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
wait_for 30 "row 1's Function cell shows no IN before the rename" cell_written

# Tools, Edit Function Table...: the list sorts IN first; "Edit..." stands
# below "New...", 27 pixels down.
open_function_table
# IN is taken once the list draws its row selected.
in_selected() {
  shoot
  [ "$(count_colour $((T_X + 4)) $((T_Y + 12)) 160 12 0078D7)" -gt 200 ]
}
xdotool mousemove $((T_X + 30)) $((T_Y + 18)) click 1
wait_for 50 "a click on IN did not select it" in_selected
xdotool mousemove $((T_X + 283)) $((T_Y + 47)) click 1
wait_for 50 "\"Edit...\" asked for no new name" window_focused "^Edit Function Name$"
xdotool key ctrl+a
xdotool type --delay 20 INPUT
xdotool key Return
wait_for 50 "Edit Function Name stayed after Enter" window_gone "^Edit Function Name$"
xdotool mousemove $((T_X + 283)) $((T_Y + 224)) click 1
wait_for 50 "the Function Table Editor stayed" window_gone "^Function Table Editor$"

xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4))
if poll_for 30 cell_written; then
  passed "row 1's Function cell shows a name after the rename"
else
  failed "row 1's Function cell is empty after its function was renamed"
fi

PACKAGES="$WORK/Packages.p3l"
save_item_into "$PACKAGES" RENAMED "Save Package As"
"$PROJECTGEN" package "$PACKAGES" RENAMED >"$WORK/package" || fail "the saved package could not be read"
cat "$WORK/package"
row() { awk -v n="$1" '$1 == "row" && $2 == n' "$WORK/package"; }
for n in 1 3; do
  case "$(row $n)" in
    *"function INPUT "*) passed "row $n follows its function's new name INPUT" ;;
    *) failed "row $n, which used IN, is saved as '$(row $n)'" ;;
  esac
done
case "$(row 2)" in
  *"function OUT "*) passed "row 2 keeps OUT" ;;
  *) failed "row 2 is saved as '$(row 2)'" ;;
esac
exit_program
finish_checks
