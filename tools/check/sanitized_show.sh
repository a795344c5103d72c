#!/bin/sh
# The whole tree built with the address and undefined-behaviour checkers
# makes the show's data and records the whole show; both must equal what
# the release build makes and records, byte for byte and hash for hash.
# $1: the release build folder, $2: the checked build folder.
set -u
release=$1
checked=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for f in THEKROVA.ZOL VUZUROZA.VI; do
  cmp -s "$release/show/$f" "$checked/show/$f" || { echo "FAIL: the checked showgen made another $f"; fail=1; }
done
for fps in 70 25; do
  (cd "$release/show" && ../bin/thekrova-record --fps $fps --hashes "$work/release-$fps.txt" > /dev/null 2>&1) ||
    { echo "FAIL: the release recorder failed at $fps frames/s"; fail=1; }
  (cd "$checked/show" && ../bin/thekrova-record --fps $fps --hashes "$work/checked-$fps.txt" > "$work/out.txt" \
     2> "$work/err.txt") || { echo "FAIL: the checked recorder failed at $fps frames/s"; tail -30 "$work/err.txt"; fail=1; }
  if cmp -s "$work/release-$fps.txt" "$work/checked-$fps.txt"; then
    echo "$fps frames/s: $(wc -l < "$work/release-$fps.txt") frames, equal"
  else
    echo "FAIL: at $fps frames/s the checked build shows other frames"
    diff "$work/release-$fps.txt" "$work/checked-$fps.txt" | head -5
    fail=1
  fi
done
exit $fail
