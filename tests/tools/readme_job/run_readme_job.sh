#!/usr/bin/env bash
# Runs the README's steps as they stand, taken from README.md: the job on one's own document
# ("The job on your own document and folders"), in English and, with the German menu path the
# README's language table gives, in German; the moved folder mended with find and replace;
# and the setting changed. The placeholders become the example's and this test's paths and
# build/ the build folder. Each must do what the README says it does.
#
#   run_readme_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"

# block HEADING: the first sh block after the README's heading HEADING.
block() {
  awk -v h="$1" '$0 == h {section = 1; next}
                 section && /^```sh/ {inside = 1; next}
                 inside && /^```/ {exit}
                 inside {print}' "$src/README.md"
}
# run NAME FOLDER: plays FOLDER/NAME.sh in FOLDER (with build/ there); its output in NAME.out.
run() {
  ln -sfn "$build" "$2/build"
  (cd "$2" && bash -e "$1.sh") > "$2/$1.out" 2>&1
  local status=$?
  [ $status -eq 0 ] || { fail "the README's $1 steps ended with $status"; cat "$2/$1.out"; }
}
# own FOLDER: the own-document steps, on a fresh example in FOLDER/ex (FOLDER made first).
own() {
  "$build/tools/examplegen/qm_examplegen" example "$1/ex" > /dev/null || exit 1
  block "### The job on your own document and folders" |
    sed -e "s|/path/to/Layout.lhd|$1/ex/Example.lhd|g" -e "s|/path/to/pictures|$1/ex/Pictures|g" \
        -e "s|/more/pictures|$1/ex/Current|g"
}

# The job on one's own document: every picture that can be found relinked, one lost.
mkdir -p "$work/en" "$work/de"
own "$work/en" > "$work/en/own.sh"
grep -q 'qm_jobreport' "$work/en/own.sh" || { echo "FAILED: no steps found in README.md"; exit 1; }
run own "$work/en"
grep -qF '7 pictures: 4 found and relinked, 1 still missing, 0 findable but not relinked.' "$work/en/own.out" ||
  { fail "the README's job did not relink the four findable pictures"; cat "$work/en/own.out"; }

# The same in German: the host's language and the main window's menu path as the README gives
# them for German.
german=$(grep -F '| main window |' "$src/README.md" | awk -F'`' '{print $4}')
english=$(grep -F '| main window |' "$src/README.md" | awk -F'`' '{print $2}')
[ -n "$german" ] && [ -n "$english" ] || fail "the README's language table has no main window's menu paths"
own "$work/de" | sed -e "s|^menu $english\$|menu $german|" -e 's|layouthost --plugins|layouthost --language 19 --plugins|' \
  > "$work/de/own.sh"
grep -qxF "menu $german" "$work/de/own.sh" || fail "the README's script has no menu line for the main window"
run own "$work/de"
grep -qF '7 pictures: 4 found and relinked, 1 still missing, 0 findable but not relinked.' "$work/de/own.out" ||
  { fail "the README's job in German did not relink the four findable pictures"; cat "$work/de/own.out"; }
grep -q '^message "Bilder, für die keine Datei gefunden wurde: [0-9]*" answered 1$' "$work/de/my/transcript.txt" ||
  fail "the German job did not speak German"

# The setting changed, on the preferences the own-document steps wrote: a search folder added
# by a drop, the choice of the newest file switched off.
mkdir -p "$work/en/Even More"
block "### A setting changed" | sed -e "s|/even/more/pictures|$work/en/Even More|g" > "$work/en/settings.sh"
run settings "$work/en"
grep -qxF 'mUseLastModified 0' "$work/en/settings.out" || { fail "the README's setting was not saved"; cat "$work/en/settings.out"; }
grep -qF "folder $(colon_form "$work/en/Even More")" "$work/en/settings.out" ||
  { fail "the README's folder was not added"; cat "$work/en/settings.out"; }
grep -q -e '^! ' -e '^not needed' "$work/en/my/settings.txt" && { fail "the README's settings script left steps"; grep -e '^! ' -e '^not needed' "$work/en/my/settings.txt"; }

# A moved folder mended with find and replace: three frames over two pictures, placed and
# saved, then the pictures' folder renamed.
fr="$work/fr"
mkdir -p "$fr"
draw_pngs "$fr/Old Pictures" a.png:120:80:2:300 b.png:64:64:0:72
printf 'new Layout\nplace 0 Old Pictures/a.png\nplace 0 Old Pictures/b.png\nplace 0 Old Pictures/a.png\nsaveas Layout.lhd\nquit\n' > "$fr/make.script"
make_document "$fr" make.script
mv "$fr/Old Pictures" "$fr/New Pictures"
block "### A moved folder mended with find and replace" |
  sed -e "s|/path/to/Layout.lhd|$fr/Layout.lhd|g" -e "s|/path/to/New Pictures|$fr/New Pictures|g" \
      -e "s|Root:path:to:Old Pictures:|$(colon_form "$fr/Old Pictures/")|g" \
      -e "s|Root:path:to:New Pictures:|$(colon_form "$fr/New Pictures/")|g" > "$fr/replace.sh"
grep -q 'type 1' "$fr/replace.sh" || fail "no find-and-replace steps found in README.md"
run replace "$fr"
grep -qF '3 pictures: 3 found and relinked, 0 still missing' "$fr/replace.out" ||
  { fail "the README's find and replace did not relink the three pictures"; cat "$fr/replace.out"; }
grep -q -e '^! ' -e '^not needed' "$fr/my/replace.txt" && { fail "the README's find-and-replace script left steps"; grep -e '^! ' -e '^not needed' "$fr/my/replace.txt"; }
exit $failed
