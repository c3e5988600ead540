#!/bin/sh
# A board recovered from a backup at start keeps its place in the
# recently-used list, on a private X server: a board with a track saved as
# "Main" in a new project ("File", "Save As..."), a second track drawn and not
# saved, and SIGTERM (a backup written). The user branch of the registry is
# then left without its recently-used entries, as a run that ended before
# writing its list leaves it. The next start asks "Recover the unsaved
# changes of ...?", Enter (Yes) opens the board; "File", "Exit" (No to saving)
# writes the list, whose first entry names the recovered board, and at the
# next start "File" and that entry open it again, its saved track drawn.
#   usage: xvfb_recent_recovered_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
USAGE="usage: xvfb_recent_recovered_check.sh PL3 PROJECTGEN [RELEASE_PL3] [OUTPUT_DIR]"
PL3=${1:?$USAGE}
PROJECTGEN=${2:?$USAGE}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_recent_recovered_check.png
. "$(dirname "$0")/xvfb_support.sh"
use_newer_release

registry() { echo "$XDG_CONFIG_HOME/pelmora3/registry-user.xml"; }
backups() { find "$XDG_CONFIG_HOME/pelmora3/backups" -name '*.p3b' 2>/dev/null; }
first_entry() { sed -n 's/.*name="MRUProject1" type="REG_SZ" data="\([^"]*\)".*/\1/p' "$(registry)"; }

start_xvfb
start_program
saved_then_changed "$WORK/Recent.p3p"
end_by_sigterm "with a changed board"
[ -n "$(backups)" ] || fail "SIGTERM left no backup"
echo "passed: a saved board changed again and ended by SIGTERM lies in a backup"

# The run's list not written: the registry holds no recently-used entry.
sed -i '/name="MRUProject[0-9]"/d' "$(registry)"
[ -z "$(first_entry)" ] || fail "the registry still holds a recently-used entry"

recover_with_yes board
echo "passed: the next start recovered the board"
exit_without_saving
entry=$(first_entry)
case "$entry" in
  *'Recent.p3p\Main?pcb') passed "the recently-used list's first entry names the recovered board ($entry)" ;;
  *) failed "the recently-used list's first entry is '$entry', not the recovered board" ;;
esac

# The entry opens the board again (the backup's question, if any, answered No).
reopen_newest
shoot
set -- $(view_colour) 0
if [ "${2:-0}" -gt 100 ]; then
  passed "\"File\" and the recently-used entry opened the recovered board, its track drawn"
else
  failed "the board the recently-used entry opened shows no track"
fi
exit_without_saving
finish_checks
