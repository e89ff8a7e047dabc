#!/usr/bin/env bash
# Builds the fuzz configuration (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs every
# fuzz target in turn for SECONDS (default 300), starting from its seed corpus, then prints a
# table of target, executions and findings. Environment: QM_FUZZ_WORKERS (default 4) parallel
# workers per target, QM_FUZZ_JOBS (default 3) build jobs, QM_FUZZ_TARGETS a space-separated
# list of target names to run instead of all. Crash inputs go to build-fuzz/findings/<target>/;
# the grown corpus to build-fuzz/grown/<target>/ (the seeds in the tree are left alone).
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-300}
workers=${QM_FUZZ_WORKERS:-4}
jobs=${QM_FUZZ_JOBS:-3}
dir=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON >/dev/null || exit 1
if [ -n "${QM_FUZZ_TARGETS:-}" ]; then
  names=($QM_FUZZ_TARGETS)
else
  names=($(sed -n 's/^ *qm_fuzz_target(\([A-Za-z0-9_]*\) .*/\1/p' tests/fuzz/fuzz_targets.cmake))
fi
build=()
for name in "${names[@]}"; do build+=("fuzz_$name"); done
cmake --build "$dir" -j"$jobs" --target "${build[@]}" >/dev/null || { echo "build failed" >&2; exit 1; }

export TZ=UTC LC_ALL=C
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
work=$(realpath "$dir")
export QM_TEMP_DIR="$work/fuzz-tmp" QM_PREFS_DIR="$work/fuzz-prefs" QM_APPS_DIR="$work/fuzz-apps"
mkdir -p "$QM_TEMP_DIR" "$QM_PREFS_DIR" "$QM_APPS_DIR"

seeds=$(pwd)/tests/fuzz/corpus
rows=()
total=0
for name in "${names[@]}"; do
  program="$work/tests/fuzz/fuzz_$name"
  [ -x "$program" ] || { rows+=("$(printf '%-22s %14s %9s' "$name" "-" "not built")"); continue; }
  grown="$work/grown/$name" findings="$work/findings/$name" logs="$work/logs/$name"
  rm -rf "$logs"
  mkdir -p "$grown" "$findings" "$logs"
  (cd "$logs" && "$program" -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
      -artifact_prefix="$findings/" -print_final_stats=1 -rss_limit_mb=2048 -timeout=20 \
      "$grown" "$seeds/$name" 2>/dev/null >/dev/null) </dev/null
  execs=0
  for log in "$logs"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    execs=$((execs + ${n:-0}))
  done
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  total=$((total + found))
  rows+=("$(printf '%-22s %14d %9d' "$name" "$execs" "$found")")
done

printf '%-22s %14s %9s\n' target executions findings
for row in "${rows[@]}"; do echo "$row"; done
echo "seconds per target: $seconds, workers: $workers, findings in $work/findings"
[ "$total" -eq 0 ]
