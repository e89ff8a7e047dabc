#!/usr/bin/env bash
# Runs the lines of the README's "The job on your own document and folders" as they stand,
# taken from README.md, on the example's document and pictures in place of the user's: the
# placeholders become those paths and build/ the build folder. The job must relink every
# picture that can be found (the report's exit status 0), one picture being lost.
#
#   run_readme_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
"$build/tools/examplegen/qm_examplegen" example "$work/ex" || exit 1
ln -s "$build" "$work/build"
# The first sh block after the heading.
awk '/^### The job on your own document and folders/ {section = 1}
     section && /^```sh/ {block = 1; next}
     block && /^```/ {exit}
     block {print}' "$src/README.md" |
  sed -e "s|/path/to/Layout.lhd|$work/ex/Example.lhd|g" -e "s|/path/to/pictures|$work/ex/Pictures|g" \
      -e "s|/more/pictures|$work/ex/Current|g" > "$work/steps.sh"
grep -q 'qm_jobreport' "$work/steps.sh" || { echo "FAILED: no steps found in README.md"; exit 1; }
(cd "$work" && bash -e steps.sh) > "$work/out.txt" 2>&1
status=$?
if [ $status -ne 0 ]; then
  echo "FAILED: the README's steps ended with $status"
  cat "$work/out.txt"
  exit 1
fi
grep -qF '7 pictures: 4 found and relinked, 1 still missing, 0 findable but not relinked.' "$work/out.txt" ||
  { echo "FAILED: the README's job did not relink the four findable pictures"; cat "$work/out.txt"; exit 1; }
exit 0
