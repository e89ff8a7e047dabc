#!/usr/bin/env bash
# The main job on a document written here from scratch: three pictures placed by the layout
# host and saved, then their folder moved away, so that every picture is missing. The job
# must relink all three from the new folder (the host answers their facts from what the
# document keeps). A second document, written by hand without such facts, names one missing
# picture beside one in place: the window lists the one and says that one was left out.
# The move is also mended in the find-and-replace window with the folders dropped on it.
# Compares the report and the saved links with golden/ (QM_UPDATE_GOLDEN=1 rewrites them).
#
#   run_moved_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
tools="$build/tools/examplegen"

# Real PNG files of different sizes and colour types, drawn here.
draw_pngs "$work/Job/Images" a.png:120:80:2:300 b.png:64:64:0:72 c.png:90:150:6:150
# Relative paths in a script are taken from its folder and stored absolute.
cat > "$work/make.script" <<SCRIPT
new Layout
place 0 Job/Images/a.png
place 0 Job/Images/b.png
place 0 ./Job/Images/c.png
saveas Job/Moved.lhd
quit
SCRIPT
make_document "$work" make.script
cp "$work/Job/Moved.lhd" "$work/before.lhd"
mkdir -p "$work/Moved" && mv "$work/Job/Images" "$work/Moved/Images"

prefs="$work/prefs/HARROWBY/InDesignCS4"
mkdir -p "$prefs" "$work/temp"
"$tools/qm_jobprefs" "$prefs/Quillmoor.prf" "$work/Moved" || fail "qm_jobprefs"
run_job() {  # document, transcript
  printf 'open %s\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n' "$1" > "$work/job.script"
  run_host "$work" job.script "$2"
}
run_job Job/Moved.lhd moved.txt
mkdir -p "$work/out"
normal() { normal_paths "$work"; }
"$tools/qm_jobreport" "$work/before.lhd" "$work/Job/Moved.lhd" "$work/Moved" | normal > "$work/out/report.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "pictures that can be found are still missing"
grep -o '<link [^>]*>' "$work/Job/Moved.lhd" | sed -e 's/ mtime="[0-9]*"//' | normal > "$work/out/links.txt"

# The same move mended by hand in the find-and-replace window: the old and the new folder are
# dropped onto its find and replace fields, every path is replaced and every picture reloaded.
cp "$work/before.lhd" "$work/Job/Replaced.lhd"
cat > "$work/replace.script" <<SCRIPT
open Job/Replaced.lhd
drop 1 $work/Job
drop 2 $work/Moved
$(replace_all_and_reload)
SCRIPT
run_host "$work" replace.script replace.txt
all_played "$work/replace.txt"
grep -qxF 'message "The pictures have been reloaded." answered 1' "$work/replace.txt" || fail "find and replace: no reload"
"$tools/qm_jobreport" "$work/before.lhd" "$work/Job/Replaced.lhd" "$work/Moved" | grep -qF '3 pictures: 3 found and relinked' ||
  fail "find and replace did not relink the three pictures"

# Written by hand, without kept facts: x.png is gone, b.png is in place.
cat > "$work/Job/Hand.lhd" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<document name="Hand.lhd" nextUID="100">
  <layers><layer uid="10" name="Pictures" visible="1" locked="0"/></layers>
  <spreads>
    <spread uid="20"><page uid="21" w="595" h="842"/>
      <frame uid="30" layer="10" bounds="20 20 120 120"><image uid="31"><link uid="32" path="$work/Gone/x.png"/></image></frame>
      <frame uid="33" layer="10" bounds="20 200 120 300"><image uid="34"><link uid="35" path="$work/Moved/Images/b.png"/></image></frame>
    </spread>
  </spreads>
</document>
DOC
# The automatic run says it where it says its other findings, an alert that the job's summary
# lists, and goes on; the window then waits for the relink the missing picture stops.
left_out='1 pictures were left out of the list: the layout program gives no picture information on them'
printf 'open Job/Hand.lhd\npress 8\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n' > "$work/hand.script"
run_host "$work" hand.script hand.txt
grep -F "system alert \"$left_out" "$work/hand.txt" > /dev/null ||
  { fail "the automatic run does not say that one picture was left out"; grep -e '^message' -e '^system alert' "$work/hand.txt"; }
grep -F "message \"$left_out" "$work/hand.txt" && fail "the automatic run shows its message box for the left-out picture"
# By hand (the default settings, which name no search folder) it is the window's message.
mkdir -p "$work/byhand/prefs" "$work/byhand/temp"
cp "$work/Job/Hand.lhd" "$work/byhand/Hand.lhd"
printf 'open Hand.lhd\nreply 1\nclosebox\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nquit\n' > "$work/byhand/hand.script"
run_host "$work/byhand" hand.script hand.txt
grep -F "message \"$left_out" "$work/byhand/hand.txt" > /dev/null ||
  { fail "the window run by hand does not say that one picture was left out"; grep -e '^message' -e '^system alert' "$work/byhand/hand.txt"; }

compare_golden "$src/tests/tools/moved_job/golden" "$work/out" report.txt links.txt
exit $failed
