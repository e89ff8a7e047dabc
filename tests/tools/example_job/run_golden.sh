#!/usr/bin/env bash
# The golden test of the main job on the example: runs scripts/example-job.sh into a fresh
# folder and compares, with the folder's path written as <WORK>, what it printed, the host's
# transcript, the saved document's links and the HTML pages with the files in golden/.
# QM_UPDATE_GOLDEN=1 writes the files in golden/ instead.
#
#   run_golden.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$2
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
golden="$src/tests/tools/example_job/golden"
mkdir -p "$work/out"
bash "$src/scripts/example-job.sh" "$build" "$work/run" > /dev/null 2> "$work/out/stderr.txt"
status=$?
run=$(cd "$work/run" && pwd)
normal() { normal_paths "$run"; }

out="$work/out"
echo "exit status $status" > "$out/status.txt"
normal < "$run/summary.txt" > "$out/summary.txt"
normal < "$run/transcript.txt" > "$out/transcript.txt"
# The links of the saved document, one a line, without an embedded file's bytes.
grep -o '<link [^>]*>' "$run/job/Example.lhd" | sed -e 's/ data="[^"]*"//' | normal > "$out/links.txt"
: > "$out/pages.txt"
if [ -d "$run/temp" ]; then
  (cd "$run/temp" && find . -name '*.html' | sort) | while read -r page; do
    echo "== ${page#./}" >> "$out/pages.txt"
    normal < "$run/temp/$page" >> "$out/pages.txt"
  done
fi

[ -s "$out/stderr.txt" ] && { echo "the job wrote to standard error:"; cat "$out/stderr.txt"; }
compare_golden "$golden" "$out" status.txt summary.txt transcript.txt links.txt pages.txt
exit $failed
