#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own figures
# and the ratios against its peer or goal.  The run ends with one table of
# every figure that has a goal (scripts/bench-summary.py).
set -uo pipefail
build=${1:-build-bench}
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
python3 "$here/bench-summary.py" "$log" || status=1
exit $status
