#!/bin/sh
# The whole generated show on the virtual clock at a low frame rate: every
# step in order, a frame in every scene, no error, the end screen, status 0;
# and a second recording that gives the same frames.
set -u
bin=$1
show=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$show/THEKROVA.ZOL" THEKROVA.ZOL
ln -s "$show/VUZUROZA.VI" VUZUROZA.VI
fail=0
"$bin/thekrova-record" --fps 8 --rate 8000 --hashes one.txt > out.txt 2> err.txt; status=$?
[ "$status" = 0 ] || { echo "FAIL: status $status"; cat err.txt; fail=1; }
grep -q 'Erreur' out.txt && { echo "FAIL: an error was printed"; grep Erreur out.txt; fail=1; }
[ -s err.txt ] && { echo "FAIL: standard error:"; cat err.txt; fail=1; }
# The end screen's last lines.
grep -q 'contact : lesfousdupixel@thekrova.example' out.txt || { echo "FAIL: no end screen"; fail=1; }
[ "$(tail -c 61 out.txt | wc -c)" = 61 ] || fail=1
# Steps in order, each with frames.
awk '{ print $3 }' one.txt | uniq > steps.txt
seq 1 25 > expect.txt
cmp -s steps.txt expect.txt || { echo "FAIL: steps shown:"; tr '\n' ' ' < steps.txt; echo; fail=1; }
"$bin/thekrova-record" --fps 8 --rate 8000 --hashes two.txt > /dev/null 2>&1
cmp -s one.txt two.txt || { echo "FAIL: two recordings differ"; fail=1; }
# Begun at step 12: the steps from 12 on start as long after the full
# show's as step 12 does, within the two hundredths a wait and a frame are
# polled at, since the music starts where step 11 waits for it.  (At 70
# frames/s: at fewer the dissolve outlasts step 11's wait.)
"$bin/thekrova-record" --hashes full70.txt > /dev/null 2>&1
"$bin/thekrova-record" --start 12 --hashes twelve.txt > /dev/null 2>&1
starts() { awk '$3 != p { print $3, $2; p = $3 }' "$1"; }
starts full70.txt | awk '$1 >= 12' > full_starts.txt
starts twelve.txt > twelve_starts.txt
if [ "$(head -1 twelve_starts.txt | cut -d' ' -f1)" != 12 ] ||
   ! join full_starts.txt twelve_starts.txt | awk '{ d = $2 - $3; if (NR == 1) first = d;
        if (d - first > 2 || first - d > 2) exit 1; n++ } END { exit n != 14 }'; then
  echo "FAIL: --start 12 does not play steps 12 to 25 in step with the music"; join full_starts.txt twelve_starts.txt
  fail=1
fi
echo "$(wc -l < one.txt) frames"
exit $fail
