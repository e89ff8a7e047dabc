#!/usr/bin/env bash
# The windows of the main job on the example, as pixels: runs scripts/example-job.sh into a
# fresh folder, then the checks of test_tools that read its window snapshots
# (ExampleJobSnapshots.*, which skip when they are not given a folder).
#
#   run_snapshots.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$2
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
bash "$src/scripts/example-job.sh" "$build" "$work/run" > "$work/summary.txt" 2> "$work/stderr.txt"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the example job ended with status $status"
  cat "$work/summary.txt" "$work/stderr.txt"
  exit 1
fi
QM_EXAMPLE_SNAPSHOTS="$work/run/snapshots" "$build/tests/tools/test_tools" --gtest_filter='ExampleJobSnapshots.*' \
  --gtest_also_run_disabled_tests="${QM_RUN_DISABLED:-0}"
