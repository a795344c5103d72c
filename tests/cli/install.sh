#!/bin/sh
# An installation into a fresh prefix: the programs, the show's data, the
# manual pages and the desktop entry; the installed recorder, started in
# another folder, plays the installed show.  $1 is the build folder.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for f in bin/thekrova bin/falgor bin/dovove bin/thekrova-record share/thekrova/THEKROVA.ZOL \
         share/thekrova/VUZUROZA.VI share/man/man6/thekrova.6 share/man/man6/falgor.6 share/man/man1/dovove.1 \
         share/man/man1/thekrova-record.1 share/applications/thekrova.desktop \
         share/icons/hicolor/256x256/apps/thekrova.png; do
  [ -e "$work/prefix/$f" ] || { echo "FAIL not installed: $f"; fail=1; }
done
mkdir "$work/elsewhere" && cd "$work/elsewhere" || exit 1
"$work/prefix/bin/thekrova-record" --hashes h.txt --keys 400 > out.txt 2> err.txt; status=$?
[ "$status" = 0 ] || { echo "FAIL installed recorder: status $status"; cat err.txt; fail=1; }
grep -q 'first presented at' out.txt || { echo "FAIL no end screen"; fail=1; }
[ -s h.txt ] || { echo "FAIL no hashes written in the folder it was started in"; fail=1; }
exit $fail
