#!/usr/bin/env bash
# Builds the fuzz configuration (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs every
# fuzz target in turn for SECONDS (default 300), starting from its seed corpus, then prints a
# table of target, executions and findings. Environment: QM_FUZZ_WORKERS (default 4) parallel
# workers per target, QM_FUZZ_PARALLEL (default 1) targets run at the same time, QM_FUZZ_JOBS
# (default 3) build jobs, QM_FUZZ_TARGETS a space-separated list of target names to run instead
# of all, QM_FUZZ_DIR the build folder (default build-fuzz). Crash inputs go to build-fuzz/findings/<target>/;
# the grown corpus to build-fuzz/grown/<target>/ (the seeds in the tree are left alone). A target
# with a dictionary (tests/fuzz/dict, joined per target into build-fuzz/tests/fuzz/fuzz_<target>.dict)
# runs with it.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-300}
workers=${QM_FUZZ_WORKERS:-4}
parallel=${QM_FUZZ_PARALLEL:-1}
jobs=${QM_FUZZ_JOBS:-3}
dir=${QM_FUZZ_DIR:-build-fuzz}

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

seeds=$(pwd)/tests/fuzz/corpus
rows="$work/rows"
rm -rf "$rows"
mkdir -p "$rows"
# The targets' special folders, in memory where the machine has a memory file system: a target
# that writes preferences does so thousands of times a second, and a disk journal makes it
# wait. Made for this campaign and removed at its end.
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory=$work
special=$(mktemp -d "$memory/qm-fuzz-folders.XXXXXX") || { echo "no folder for the special folders" >&2; exit 1; }
trap 'rm -rf "$special"' EXIT

# Runs one target and leaves its table row in $rows/<name>.
run_target() {
  local name=$1
  local program="$work/tests/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    printf '%-22s %14s %9s\n' "$name" "-" "not built" >"$rows/$name"
    return
  fi
  local grown="$work/grown/$name" findings="$work/findings/$name" logs="$work/logs/$name"
  rm -rf "$logs"
  mkdir -p "$grown" "$findings" "$logs"
  # Special folders of the target's own, so targets running at the same time never share files.
  # The temporary folder is left to the target: those that write files work in a private
  # folder of their own, in memory where the machine allows it.
  unset QM_TEMP_DIR
  export QM_PREFS_DIR="$special/prefs/$name" QM_APPS_DIR="$special/apps/$name"
  mkdir -p "$QM_PREFS_DIR" "$QM_APPS_DIR"
  # The target's dictionary of the names its format knows, when it has one (see
  # qm_fuzz_target's DICT): mutations then put whole element and attribute names in.
  local dictionary=()
  [ -f "$work/tests/fuzz/fuzz_$name.dict" ] && dictionary=(-dict="$work/tests/fuzz/fuzz_$name.dict")
  (cd "$logs" && "$program" -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
      -artifact_prefix="$findings/" -print_final_stats=1 -rss_limit_mb=2048 -timeout=20 \
      "${dictionary[@]}" "$grown" "$seeds/$name" 2>/dev/null >/dev/null) </dev/null
  local execs=0 log n
  for log in "$logs"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    execs=$((execs + ${n:-0}))
  done
  local found
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %14d %9d\n' "$name" "$execs" "$found" >"$rows/$name"
}

running=0
for name in "${names[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-22s %14s %9s\n' target executions findings
total=0
for name in "${names[@]}"; do
  cat "$rows/$name"
  total=$((total + $(awk '{ print ($3 ~ /^[0-9]+$/) ? $3 : 0 }' "$rows/$name")))
done
echo "seconds per target: $seconds, workers: $workers, targets at once: $parallel, findings in $work/findings"
[ "$total" -eq 0 ]
