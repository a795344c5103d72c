#!/bin/sh
# Runs every fuzz target for a while on its corpus and reports executions
# and findings.  A finding's input is kept under FINDINGS/<target>/ with a
# file that says how to replay it; the status is 1 when anything was found.
# $1: the fuzz build folder, $2: seconds per target, $3: the generated
# show's loose files (seeds by kind).  FUZZ_SEED fixes the random seed.
set -u
# Absolute paths: the targets work in a folder of their own.
build=$(cd "$1" && pwd)
seconds=$2
show_files=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
findings="$build/findings"
status=0
seed() {  # target, then files or folders to copy into its corpus
  target=$1; shift
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  [ -d "$here/fuzz/seeds/$target" ] && cp -n "$here/fuzz/seeds/$target"/* "$corpus"/ 2>/dev/null
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus"/; done
  return 0
}
seed fuzz_pcx "$show_files"/*.pcx "$show_files"/0000*.zol
seed fuzz_maps "$show_files"/deform*.pcx "$show_files"/mode7*.pcx
seed fuzz_archive "$show_files/../THEKROVA.ZOL"
seed fuzz_3ds "$show_files"/*.3ds
seed fuzz_info "$show_files"/*.inf
seed fuzz_options
seed fuzz_xm "$show_files/VUZUROZA.VI"
printf '%-14s %12s %10s  %s\n' target executions findings ""
for target in fuzz_pcx fuzz_maps fuzz_archive fuzz_3ds fuzz_info fuzz_options fuzz_xm; do
  binary="$build/bin/$target"
  [ -x "$binary" ] || { echo "$target: not built"; status=1; continue; }
  mkdir -p "$findings/$target"
  dict=""
  [ -f "$here/fuzz/$target.dict" ] && dict="-dict=$here/fuzz/$target.dict"
  log="$build/$target.log"
  seed=""
  [ -n "${FUZZ_SEED:-}" ] && seed="-seed=$FUZZ_SEED"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 $seed \
    -artifact_prefix="$findings/$target/" $dict "$build/corpus/$target" > "$log" 2>&1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings/$target" -type f ! -name '*.replay' | wc -l)
  for f in $(find "$findings/$target" -type f ! -name '*.replay'); do
    printf '%s %s\n' "$binary" "$f" > "$f.replay"
  done
  printf '%-14s %12s %10s  %s\n' "$target" "${runs:-?}" "$found" "$([ "$found" -gt 0 ] && echo "see $findings/$target")"
  [ "$found" -gt 0 ] && { status=1; grep -m1 -A12 'ERROR\|runtime error' "$log"; }
done
exit $status
