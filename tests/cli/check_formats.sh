#!/bin/sh
# The generated files read by programs that are not ours, where they are
# installed: every PCX in ImageMagick and netpbm, at the size the show
# expects and with the same pixels as our decoder; every 3DS in assimp; the
# module in openmpt123 and xmp.  Tools that are missing are skipped.
set -u
files=$1
pcxdump=$2
fail=0
checked=0
have() { command -v "$1" > /dev/null 2>&1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size_of() {  # the width and height the show reads a picture at
  case "$1" in
    ciel.pcx|stars.pcx) echo "640 400" ;;
    sprfume.pcx) echo "256 16" ;;
    garm.pcx|musique.pcx|gfx.pcx|code.pcx|pkrova.pcx|sdmmap.pcx|sdmmap2.pcx|logmap.pcx|recurs.pcx|fassaf.pcx) echo "256 *" ;;
    *) echo "320 200" ;;
  esac
}

for f in "$files"/*.pcx "$files"/*.zol; do
  name=$(basename "$f")
  want=$(size_of "$name")
  "$pcxdump" "$f" > "$work/ours.ppm" || { echo "FAIL ours: $name"; fail=1; continue; }
  if have identify; then
    got=$(identify -format '%w %h' "PCX:$f" 2> /dev/null)
    case "$got" in
      $want) ;;
      *) echo "FAIL ImageMagick: $name is '$got', expected '$want'"; fail=1 ;;
    esac
    convert "PCX:$f" -depth 8 "$work/magick.ppm" 2> /dev/null && cmp -s "$work/magick.ppm" "$work/ours.ppm" ||
      { echo "FAIL ImageMagick pixels: $name"; fail=1; }
    checked=$((checked + 1))
  fi
  if have pcxtoppm; then
    pcxtoppm "$f" > "$work/netpbm.ppm" 2> /dev/null && cmp -s "$work/netpbm.ppm" "$work/ours.ppm" ||
      { echo "FAIL netpbm pixels: $name"; fail=1; }
    checked=$((checked + 1))
  fi
done

if have assimp; then
  for f in "$files"/*.3ds; do
    assimp info "$f" > "$work/assimp.txt" 2>&1 && grep -q 'Meshes:' "$work/assimp.txt" ||
      { echo "FAIL assimp: $(basename "$f")"; tail -3 "$work/assimp.txt"; fail=1; }
    checked=$((checked + 1))
  done
fi

module="$files/VUZUROZA.VI"
if have openmpt123; then
  openmpt123 --info "$module" > "$work/mpt.txt" 2>&1 && grep -q 'Orders.....: 80' "$work/mpt.txt" ||
    { echo "FAIL openmpt123"; cat "$work/mpt.txt"; fail=1; }
  # Played to its end: the rendering lands beside the file it plays.
  cp "$module" "$work/song.xm"
  openmpt123 --quiet --render --force "$work/song.xm" > /dev/null 2>&1 && [ -s "$work/song.xm.wav" ] ||
    { echo "FAIL openmpt123 render"; fail=1; }
  checked=$((checked + 1))
fi
if have xmp; then
  xmp --load-only "$module" > "$work/xmp.txt" 2>&1 || { echo "FAIL xmp"; cat "$work/xmp.txt"; fail=1; }
  checked=$((checked + 1))
fi
echo "$checked checks"
exit $fail
