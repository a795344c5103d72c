#!/bin/sh
# showgen as a user types it: help and version on standard output with
# status 0; a mistake on standard error with status 2, and no folder made
# from an option-like word.  $1 is the showgen program.
set -u
showgen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
# arguments | status | stream that must hold text | stream that must be empty
while IFS='|' read -r args status full empty; do
  # shellcheck disable=SC2086
  "$showgen" $args > out.txt 2> err.txt; got=$?
  [ "$got" = "$status" ] || { echo "FAIL [$args]: status $got, expected $status"; fail=1; }
  [ -s "$full" ] || { echo "FAIL [$args]: nothing on $full"; fail=1; }
  [ -s "$empty" ] && { echo "FAIL [$args]: unexpected text on $empty"; cat "$empty"; fail=1; }
  grep -q 'showgen' "$full" || { echo "FAIL [$args]: $full does not name the program"; fail=1; }
  [ -z "$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')" ] || { echo "FAIL [$args]: wrote files:"; ls -A; fail=1; }
done <<'TABLE'
--help|0|out.txt|err.txt
-h|0|out.txt|err.txt
--version|0|out.txt|err.txt
|2|err.txt|out.txt
--output|2|err.txt|out.txt
-o|2|err.txt|out.txt
one two|2|err.txt|out.txt
TABLE
"$showgen" --help | grep -q '^usage: showgen OUTPUT_DIR' || { echo "FAIL: --help gives no usage line"; fail=1; }
exit $fail
