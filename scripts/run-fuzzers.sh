#!/usr/bin/env bash
# Runs each libFuzzer target of a build folder for the given number of seconds.
# Each starts from its seed corpus (fuzz/corpus/<name>/, read only) and grows
# a working corpus in the build folder; findings (crash-*, oom-*, leak-*,
# timeout-*) land in <build>/artifacts/<name>/, never in the source tree.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
for fuzzer in "$build"/bin/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds=("$here/fuzz/corpus/$name")
  echo "== fuzz_$name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" || status=1
done
exit $status
