#!/bin/sh
# What a person reads on a private X server: every path in the form people
# write them on Linux ("/home/ann/a.p3p", never "C:\home\ann\a.p3p"), the
# About box, and a clean end. With the mouse and keys through xdotool:
#   - the first start's box, captioned "Error", names the configuration file
#     it could not load in Linux form;
#   - "Help", "About..." opens "About Pelmora 3" with its three pictures
#     drawn; Escape closes it, and Enter closes it when it is opened again;
#   - "File", "Save As...": the save dialog's "Look in" shows its folder (the
#     home folder, not the folder the program runs in) in Linux form, and
#     the saved board's title, as the "&Window" menu lists it, names project
#     and board with one "/" ("Paths.p3p/Main") and no "\";
#   - "File", "Exit" ends the program with 0 and no X error on its output;
#   - at the next start the recently-used entry of the "File" menu names the
#     board in Linux form, so does the explorer's title "Exploring ...", and
#     the board opened from the explorer has the same title; Exit again.
# Window names are read with xdotool. The texts inside a window are read from
# screenshots without OCR: the program draws its text with FreeType, without
# hinting, at whole pixels, so each of the glyphs "/", "\" and ":" is the same
# picture wherever it stands in a text of one face and size. Those pictures
# are taken from a probe typed into the save dialog's name box (dialogs,
# message boxes and menus share the face and size), and a text is read as how
# often each stands in it: a path in Linux form has as many "/" as its path
# and no "\" or ":". The reader is first shown a drive-form path typed into the
# name box, and must read it as one.
# Every check runs and reports; the test fails when any failed. The last
# screenshot is kept as xvfb_paths_check.png in OUTPUT_DIR, and XVFB_SHOTS
# names a folder that keeps all of them.
#   usage: xvfb_paths_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_paths_check.sh PL3 [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${2:-}
OUT=${3:-.}
SHOT=xvfb_paths_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
# The program runs in a folder of the test's own.
case $PL3 in /*) ;; *) PL3=$(pwd)/$PL3 ;; esac
. "$(dirname "$0")/xvfb_support.sh"

# ---- Reading glyphs ---------------------------------------------------------------------------

# The ink of a part of a picture (FILE x y w h): a line "w h", then one line
# per row of how dark each pixel is (0 to 100) against the part's commonest
# colour, its background. Black text on any face reads as its glyphs' coverage.
ink_map() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -depth 8 -compress none pgm:- 2>/dev/null |
    awk '{ for (i = 1; i <= NF && $i !~ /^#/; i++) t[n++] = $i }
      END {
        w = t[1]; h = t[2]
        for (i = 4; i < n; i++) { p[i - 4] = t[i]; seen[t[i]]++ }
        for (v in seen) if (seen[v] > most) { most = seen[v]; bg = v }
        print w, h
        for (y = 0; y < h; y++) {
          line = ""
          for (x = 0; x < w; x++) {
            d = bg > 0 ? int(100 * (bg - p[y * w + x]) / bg + 0.5) : 0
            line = line (x ? " " : "") (d > 0 ? d : 0)
          }
          print line
        }
      }'
}

# The glyphs of a probe's ink map (stdin), left to right, one line each:
# "w h" and the darkness of its pixels, cut to its ink with MARGIN blank
# columns on either side (a colon alone is a column of two dots that every
# stem would hold).
glyph_pictures() {
  awk -v margin="$1" 'NR == 1 { w = $1; h = $2; next }
    { for (x = 1; x <= NF; x++) m[NR - 2, x - 1] = $x }
    END {
      for (x = 0; x < w; x++) for (y = 0; y < h; y++) if (m[y, x] >= 15) ink[x] = 1
      for (x = 0; x < w; x++) {
        if (!(x in ink)) continue
        first = x
        while (x + 1 < w && (x + 1) in ink) x++
        top = h; bottom = -1
        for (y = 0; y < h; y++) for (c = first; c <= x; c++) if (m[y, c] >= 15) { if (y < top) top = y; bottom = y }
        line = (x - first + 1 + 2 * margin) " " (bottom - top + 1)
        for (y = top; y <= bottom; y++) for (c = first - margin; c <= x + margin; c++) line = line " " ((y, c) in m ? m[y, c] : 0)
        print line
      }
    }'
}

# How often a glyph's picture stands in an ink map (stdin): the places where
# the darkness differs from the picture's by less than LIMIT percent of its
# ink in all. The same glyph differs by nothing; the nearest other glyphs
# by a quarter of it or more.
glyph_count() {
  awk -v picture="$1" -v limit="$2" 'BEGIN {
      split(picture, t, " "); pw = t[1]; ph = t[2]
      for (i = 0; i < pw * ph; i++) { r[i] = t[i + 3]; ink += r[i] }
    }
    NR == 1 { w = $1; h = $2; next }
    { for (x = 1; x <= NF; x++) m[NR - 2, x - 1] = $x }
    END {
      found = 0
      for (x = 0; ink > 0 && x + pw <= w; x++)
        for (y = 0; y + ph <= h; y++) {
          s = 0
          for (j = 0; j < ph && 100 * s < limit * ink; j++)
            for (i = 0; i < pw; i++) { d = m[y + j, x + i] - r[j * pw + i]; s += d < 0 ? -d : d }
          if (100 * s < limit * ink) { found++; x += pw - 1; break }
        }
      print found
    }'
}

SLASH_GLYPH= BACKSLASH_GLYPH= COLON_GLYPH=
# Reads a part of a picture (FILE x y w h, the last screenshot when FILE is
# "-"): sets READ to "<slashes> <backslashes> <colons>".
read_glyphs() {
  file=$1
  [ "$file" = - ] && file=$WORK/shot.png
  shift
  ink_map "$file" "$@" >"$WORK/ink"
  READ="$(glyph_count "$SLASH_GLYPH" 10 <"$WORK/ink") $(glyph_count "$BACKSLASH_GLYPH" 10 <"$WORK/ink")"
  READ="$READ $(glyph_count "$COLON_GLYPH" 30 <"$WORK/ink")"
}
# Reads as READ should be: reads_as EXPECTED FILE x y w h.
reads_as() {
  expected=$1
  shift
  [ "$1" = - ] && shoot
  read_glyphs "$@"
  [ "$READ" = "$expected" ]
}
# What a path in Linux form reads as: its "/" (doubled ones drawn as one), no
# "\" and no ":".
linux_reading() { echo "$(printf '%s' "$1" | tr -s / | tr -cd / | wc -c | tr -d ' ') 0 0"; }
reading_words() { echo "$1" | awk '{ printf "%d \"/\", %d \"\\\", %d \":\"", $1, $2, $3 }'; }

# ---- The windows' parts -----------------------------------------------------------------------

# The geometry of a window, as NAME_X, NAME_Y, NAME_WIDTH and NAME_HEIGHT.
geometry_of() { eval "$(xdotool getwindowgeometry --shell "$2" | sed "s/^/$1_/")"; }
# A control of the save dialog (273 by 168 dialog units) by its dialog units,
# inside its border: "x y w h" in screen pixels.
save_dialog_part() {
  echo $((S_X + $1 * S_WIDTH / 273 + 2)) $((S_Y + $2 * S_HEIGHT / 168 + 2)) $(($3 * S_WIDTH / 273 - 4)) \
    $(($4 * S_HEIGHT / 168 - 4))
}
# A signature of a part of the last screenshot (x y w h), and its dark pixels.
signature() { convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -format %# info: 2>/dev/null; }
dark_pixels() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -colorspace Gray -threshold 50% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# The first start's box: its text stands above a row of 45 pixels (a margin,
# the OK button, a margin). It is kept as drawn, to be read once the glyphs'
# pictures are known: laid out and painted, that is its place and its text
# the same in two screenshots in a row, dark text on a light face (a window
# not painted yet is black).
keep_first_start_box() {
  [ -s "$WORK/first_box.png" ] && return
  BOX_SEEN=
  box_written() {
    geometry_of BOX "$1"
    shoot
    set -- "$BOX_X" "$BOX_Y" "$BOX_WIDTH" $((BOX_HEIGHT - 45))
    seen="$* $(signature "$@")"
    dark=$(dark_pixels "$@")
    [ "$seen" = "$BOX_SEEN" ] && [ "$dark" -gt 100 ] && [ "$dark" -lt $(($3 * $4 / 4)) ]
    settled=$?
    BOX_SEEN=$seen
    return $settled
  }
  within 50 box_written "$1" && cp "$WORK/shot.png" "$WORK/first_box.png"
}
ON_FIRST_START_BOX=keep_first_start_box

# File, Exit: the program ends with 0, no X error on its output. WHEN names
# the moment; "document" when a board is open.
exit_cleanly() {
  open_file_menu "${2:-}"
  xdotool key x
  within 150 program_ended || fail "File, Exit did not end the program $1"
  wait "$PROGRAM_PID"
  rc=$?
  PROGRAM_PID=
  if [ $rc -ne 0 ]; then
    failed "File, Exit $1 ended the program with $rc"
  elif grep -qi "X error" "$WORK/program.out"; then
    failed "File, Exit $1: the program wrote $(grep -i "X error" "$WORK/program.out" | head -n 3)"
  else
    passed "File, Exit $1 ended the program with 0 and no X error"
  fi
}

# The "&Window" menu of a maximised board (Alt+W) read below its item,
# right of the check mark column; its entry "1 <title>" is the one text of
# it that may hold a glyph read.
window_menu_reads_as() {
  focus_frame
  xdotool key alt+w
  within 100 reads_as "$1" - $((X + 478)) $((Y + 20)) 170 200
  ok=$?
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  sleep 0.3
  return $ok
}

# ---- The first start -----------------------------------------------------------------------------

start_xvfb
# The save dialog starts in the user's documents (on a fresh account the
# home folder), not in the folder the program runs in.
FOLDER="$WORK/Boards"
mkdir -p "$FOLDER" "$WORK/run" && cd "$WORK/run" || fail "no folder $WORK/run"
export HOME="$FOLDER"
PROJECT="$FOLDER/Paths.p3p"
start_program
if [ -s "$WORK/first_box.png" ]; then
  passed "the first start said so in a box captioned \"Error\" (read below)"
else
  failed "the first start showed no box captioned \"Error\" with its text"
fi

# ---- The About box -------------------------------------------------------------------------------

about_shown() { ABOUT=$(xdotool search --name "^About Pelmora 3$" 2>/dev/null | head -n 1) && [ -n "$ABOUT" ]; }
about_has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$ABOUT" ]; }
about_gone() { window_gone "^About Pelmora 3$"; }
# Help, About... from the frame's menu bar (no document open): Alt+H, and
# "a" once the drop-down has changed the screen below "Help".
open_about() {
  focus_frame
  shoot
  below_help=$(signature "$X" $((Y + 20)) 160 60)
  xdotool key alt+h
  help_open() { shoot && [ "$(signature "$X" $((Y + 20)) 160 60)" != "$below_help" ]; }
  within 100 help_open || failed "Alt+H opened no Help menu"
  xdotool key a
  if ! within 50 about_shown; then
    failed "Help, About... opened no window captioned \"About Pelmora 3\""
    return 1
  fi
  geometry_of A "$ABOUT"
  within 100 about_has_keys || failed "the About box did not take the keyboard"
  return 0
}
# The three pictures, squares of 32 dialog units at x 8, 94 and 180 and y 8
# of the box's 220 by 184: each holds many colours (an empty square holds
# one), and no two are alike.
pictures_drawn() {
  shoot
  PICTURES= SIGNATURES=
  for at in 8 94 180; do
    set -- $((A_X + at * A_WIDTH / 220)) $((A_Y + 8 * A_HEIGHT / 184)) $((32 * A_WIDTH / 220)) $((32 * A_HEIGHT / 184))
    PICTURES="$PICTURES $(convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -unique-colors -format %w info: 2>/dev/null)"
    SIGNATURES="$SIGNATURES $(signature "$@")"
  done
  for colours in $PICTURES; do [ "$colours" -gt 8 ] || return 1; done
  [ "$(echo "$SIGNATURES" | tr ' ' '\n' | grep . | sort -u | wc -l)" -eq 3 ]
}
if open_about; then
  if within 100 pictures_drawn; then
    passed "Help, About... shows its three pictures (colours:$PICTURES)"
  else
    failed "the About box's pictures are not drawn, or alike (colours:$PICTURES)"
  fi
  xdotool key Escape
  if within 100 about_gone; then passed "Escape closes the About box"; else failed "Escape did not close the About box"; fi
fi
# A box Escape could not close is closed by a click before the next try.
about_shown && xdotool mousemove $((A_X + A_WIDTH / 2)) $((A_Y + A_HEIGHT / 2)) click 1 && sleep 0.5
if open_about; then
  xdotool key Return
  if within 100 about_gone; then passed "Enter closes the About box"; else failed "Enter did not close the About box"; fi
fi
about_shown && xdotool mousemove $((A_X + A_WIDTH / 2)) $((A_Y + A_HEIGHT / 2)) click 1 && sleep 0.5

# ---- Save As: the reader, "Look in", the first start's box -----------------------------------

new_board
open_save_dialog
geometry_of S "$(xdotool search --name "^Save As$" | head -n 1)"
NAME_BOX=$(save_dialog_part 60 130 150 12)
LOOK_IN=$(save_dialog_part 50 6 156 12)
# The probe in the name box: its three glyphs apart.
xdotool type --delay 10 ' /  \  :'
probe_typed() {
  shoot
  ink_map "$WORK/shot.png" $NAME_BOX >"$WORK/probe"
  [ "$(glyph_pictures 0 <"$WORK/probe" | wc -l)" -eq 3 ]
}
if within 100 probe_typed; then
  SLASH_GLYPH=$(glyph_pictures 0 <"$WORK/probe" | sed -n 1p)
  BACKSLASH_GLYPH=$(glyph_pictures 0 <"$WORK/probe" | sed -n 2p)
  COLON_GLYPH=$(glyph_pictures 1 <"$WORK/probe" | sed -n 3p)
else
  failed "the probe typed into the save dialog's name box does not show three glyphs"
fi
# A drive-form path must read as one: 1 "/", 2 "\", 1 ":".
xdotool key ctrl+a
xdotool type --delay 10 'C:\tmp\a/b'
if within 100 reads_as "1 2 1" - $NAME_BOX; then
  passed "the glyph reader reads 'C:\\tmp\\a/b' typed into the name box as $(reading_words "$READ")"
else
  failed "the glyph reader reads 'C:\\tmp\\a/b' as $(reading_words "$READ"), not 1 \"/\", 2 \"\\\", 1 \":\""
fi

expected=$(linux_reading "$FOLDER")
if reads_as "$expected" - $LOOK_IN; then
  passed "the save dialog's Look in shows $FOLDER in Linux form ($(reading_words "$READ"))"
else
  failed "the save dialog's Look in reads $(reading_words "$READ"), not $(reading_words "$expected") of $FOLDER"
fi

CONFIG="$XDG_CONFIG_HOME/pelmora3/PL3.CFG"
expected=$(linux_reading "$CONFIG")
if [ -s "$WORK/first_box.png" ]; then
  if reads_as "$expected" "$WORK/first_box.png" "$BOX_X" "$BOX_Y" "$BOX_WIDTH" $((BOX_HEIGHT - 45)); then
    passed "the first start's box names $CONFIG in Linux form ($(reading_words "$READ"))"
  else
    failed "the first start's box reads $(reading_words "$READ"), not $(reading_words "$expected") of $CONFIG"
  fi
fi

# ---- The saved board's title ---------------------------------------------------------------------

xdotool key ctrl+a
name_project_and_board "$PROJECT" Main
# Its title is the project's name and the board's place in it: "Paths.p3p/Main".
if window_menu_reads_as "1 0 0"; then
  passed "after Save As the Window menu lists the board as Paths.p3p/Main ($(reading_words "$READ"))"
else
  failed "after Save As the Window menu's entry reads $(reading_words "$READ"), not 1 \"/\" of Paths.p3p/Main"
fi
exit_cleanly "after Save As" document

# ---- The next start --------------------------------------------------------------------------------

start_program
# File menu: the entry "&1 <path>" stands above Exit, right of the icons'
# column (the drop-down's first 23 pixels) and above the frame's console;
# shortened when the path is longer than 49 characters.
MRU="$PROJECT/Main"
expected=$(linux_reading "$MRU")
open_file_menu
if within 100 reads_as "$expected" - $((X + 23)) $((Y + 20)) 300 335; then
  passed "the File menu's recently-used entry names $MRU in Linux form ($(reading_words "$READ"))"
elif [ ${#MRU} -gt 49 ] && [ "${READ#0 }" = "0 0" ] && [ "${READ%% *}" -gt 0 ]; then
  passed "the File menu's recently-used entry, shortened, holds no \"\\\" or \":\" ($(reading_words "$READ"))"
else
  failed "the File menu's recently-used entry reads $(reading_words "$READ"), not $(reading_words "$expected") of $MRU"
fi
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

open_explorer "$PROJECT"
title=$(xdotool getwindowname "$(xdotool search --name "^Exploring " | head -n 1)" 2>/dev/null)
if [ "$title" = "Exploring $(printf '%s' "$PROJECT" | tr -s /)" ]; then
  passed "the explorer's title is \"$title\""
else
  failed "the explorer's title is \"$title\", not \"Exploring $PROJECT\""
fi
open_first_explorer_item
if window_menu_reads_as "1 0 0"; then
  passed "the board opened from the explorer is listed as Paths.p3p/Main ($(reading_words "$READ"))"
else
  failed "the board opened from the explorer is listed as $(reading_words "$READ"), not 1 \"/\" of Paths.p3p/Main"
fi
exit_cleanly "after reopening the board" document

finish_checks
