#!/bin/sh
# The image decoder's answer held to the file, on a private X server,
# checked by the pixels of screenshots: the program installed (as the
# README's run command installs it) with a stand-in in its image decoder's
# place (tests/platform/fake_image_decoder.cpp) that answers what the check
# tells it. In a new PCB symbol, "Insert", "Vectorised Bitmap...": a 60 x 30
# Targa answered as a Koala picture of 320 x 200, and as a PNG of 30 x 15,
# is refused in an "Import Vectorized Bitmap" box over the dialog, which
# closes on Enter; so is an answer of 65535 x 65535 pixels; and a picture
# of every format ImageMagick writes that the program reads, answered as
# another format (a Koala picture, the Koala file as a PNG), is refused
# each, and so is a verbatim SGI answered with 32 bits a pixel. Then the real decoder in its place again: a DXT1 DDS of 60 x 30
# pixels (sides no multiple of the 4-pixel blocks), which the library reads
# as 60 x 28, is taken and vectorised into the symbol.
#   usage: xvfb_image_answer_check.sh PL3 FAKE_DECODER [RELEASE_PL3] [OUTPUT_DIR]
# The release program is used when it has been built and is newer.
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or ImageMagick missing).
set -u
PL3=${1:?usage: xvfb_image_answer_check.sh PL3 FAKE_DECODER [RELEASE_PL3] [OUTPUT_DIR]}
FAKE=${2:?usage: xvfb_image_answer_check.sh PL3 FAKE_DECODER [RELEASE_PL3] [OUTPUT_DIR]}
RELEASE=${3:-}
OUT=${4:-.}
SHOT=xvfb_image_answer_check.png
[ -n "$RELEASE" ] && [ -x "$RELEASE" ] && [ "$RELEASE" -nt "$PL3" ] && PL3=$RELEASE
. "$(dirname "$0")/xvfb_support.sh"
[ -x "$FAKE" ] || fail "no stand-in decoder at $FAKE"

# A 40 x 20 black bar on a white 60 x 30 picture, and its copies in every
# format ImageMagick writes that the image library reads.
convert -size 60x30 xc:white -fill black -draw "rectangle 10,5 49,24" "$WORK/bar.png" || fail "convert made no picture"
convert "$WORK/bar.png" "$WORK/bar.tga" || fail "convert made no Targa"
convert "$WORK/bar.png" -define dds:compression=dxt1 "$WORK/bar.dds" || fail "convert made no DDS"
FORMATS=""
for ext in bmp gif ico jpg jng mng pbm pgm ppm pfm pcx png ras tga tif wbmp psd xbm xpm dds hdr sgi j2k jp2 webp pict; do
  mkdir -p "$WORK/all"
  convert "$WORK/bar.png" "$WORK/all/bar.$ext" 2>/dev/null && FORMATS="$FORMATS $ext"
done
# A photo CD holds its base size.
convert "$WORK/bar.png" -resize 768x512! "$WORK/all/bar.pcd" 2>/dev/null && FORMATS="$FORMATS pcd"

install_program "$PL3"
BIN=$(dirname "$PL3")
# The decoder's place: the stand-in answering "answer FORMAT W H BITS" as the
# file "answer" says, or the real decoder while it says "real". A decoder
# whose answer is refused is ended: the next image starts this again.
mv "$BIN/pl3-image-decoder" "$BIN/pl3-image-decoder.real"
cat >"$BIN/pl3-image-decoder" <<EOF
#!/bin/sh
said=\$(cat "$WORK/answer")
[ "\$said" = real ] && exec "$BIN/pl3-image-decoder.real" "\$@"
PL3_FAKE_DECODER="answer \$said" exec "$FAKE" "\$@"
EOF
chmod +x "$BIN/pl3-image-decoder"

start_xvfb
start_program
new_empty_pcb_symbol
open_bitmap_import
passed "Insert, Vectorised Bitmap... opened \"Import Vectorized Bitmap\""

# The decoder names the format by the library's number: 4 Koala, 13 PNG.
echo "4 320 200 4" >"$WORK/answer"
refused "$WORK/bar.tga" "a 60 x 30 Targa answered as a Koala picture of 320 x 200"
echo "13 30 15 24" >"$WORK/answer"
refused "$WORK/bar.tga" "a 60 x 30 Targa answered as a PNG of 30 x 15"
echo "17 65535 65535 24" >"$WORK/answer"
refused "$WORK/bar.tga" "a 60 x 30 Targa answered as 65535 x 65535 pixels"
for ext in $FORMATS; do
  echo "4 320 200 4" >"$WORK/answer"
  refused "$WORK/all/bar.$ext" "a picture of .$ext answered as a Koala picture"
done
# A Koala picture (its load address, its one size) answered as a PNG.
{ printf '\000\140'; head -c 10001 /dev/zero; } >"$WORK/bar.koa"
echo "13 320 200 24" >"$WORK/answer"
refused "$WORK/bar.koa" "a Koala picture answered as a PNG"

# An SGI image stored verbatim settles its bits in its header as one in runs
# does: one channel of a byte answered as 32 bits a pixel is refused, and so
# is the shared files' verbatim colour picture (three channels) answered so.
convert "$WORK/bar.png" -compress None "$WORK/verbatim.sgi" || fail "convert made no verbatim SGI"
echo "28 60 30 32" >"$WORK/answer"
refused "$WORK/verbatim.sgi" "a verbatim grey SGI answered as 32 bits a pixel"
SHARED=${PL3_SHARED_DIR:-$(dirname "$0")/../../../shared}
if [ -f "$SHARED/testdata/sgi/hopper.rgb" ]; then
  cp "$SHARED/testdata/sgi/hopper.rgb" "$WORK/hopper.rgb"
  echo "28 128 128 32" >"$WORK/answer"
  refused "$WORK/hopper.rgb" "a verbatim colour SGI of 128 x 128 answered as 32 bits a pixel"
fi

# The real decoder again: the DXT1 surface of 60 x 30 is read as the whole
# blocks of 60 x 28, and taken.
echo real >"$WORK/answer"
import_sound_bitmap "$WORK/bar.dds"
program_ended && fail "the program ended"
finish_checks
