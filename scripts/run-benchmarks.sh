#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own figures
# and the ratios against its peer or goal.  The run ends with one table of
# every figure that has a goal (scripts/bench-summary.py), and exits 1 when a
# figure misses its goal or a program fails.
# usage: run-benchmarks.sh [BUILD] [--no-fail]   (--no-fail: only print)
set -uo pipefail
build=build-bench
no_fail=""
for arg in "$@"; do
  case $arg in
    --no-fail) no_fail=--no-fail ;;
    *) build=$arg ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for bench in "$build"/bin/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")" | tee -a "$log"
  "$bench" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
python3 "$here/bench-summary.py" $no_fail "$log" || status=1
[ -n "$no_fail" ] && status=0
exit $status
