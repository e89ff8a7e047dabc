#!/usr/bin/env bash
# The example job played with other scripts and search folders, against what the standard
# run relinks: the queued user actions mean the same whenever the window's message comes up,
# and the job relinks with more candidates in the search folder, junk named like a picture
# among them. Also the large job of qm_examplegen bench, played through layouthost with
# preferences from qm_jobprefs.
#
#   run_variants.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
tools="$build/tools/examplegen"

bash "$src/scripts/example-job.sh" "$build" "$work/ex" > /dev/null 2>&1 || fail "the standard example job"
ex="$work/ex"
normal() { sed -e "s|$ex|<WORK>|g"; }
"$tools/qm_jobreport" "$ex/before.lhd" "$ex/job/Example.lhd" "$ex/job/Pictures" | normal > "$work/standard.txt"

play() {  # name, then the script's lines between opening the document and the menu choice
  local name=$1
  shift
  cp "$ex/before.lhd" "$ex/job/Example.lhd"
  rm -rf "$ex/temp" && mkdir -p "$ex/temp"
  {
    echo "open job/Example.lhd"
    printf '%s\n' "$@"
    printf 'menu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n'
  } > "$ex/$name.script"
  run_host "$ex" "$name.script" "$name.txt"
  "$tools/qm_jobreport" "$ex/before.lhd" "$ex/job/Example.lhd" "$ex/job/Pictures" | normal > "$work/$name.report"
}
same_as_standard() {
  diff -u "$work/standard.txt" "$work/$1.report" > /dev/null || { fail "$1 does not relink as the standard run does"; cat "$work/$1.report"; }
}

# A lone queued dismiss closes the message that comes up during the search.
play dismiss_only "dismiss 7"
grep -qxF 'dismissed "Message" with item 7' "$ex/dismiss_only.txt" || fail "the queued dismiss was not played"
# Replies, dismissals and presses in any order relink as the standard run does; what no
# window asked for is said in the transcript.
play reply_dismiss_press "reply 1" "dismiss 7" "press 8"
same_as_standard reply_dismiss_press
grep -qxF '! dismiss 7 (line 3) was not played: nothing asked for it' "$ex/reply_dismiss_press.txt" ||
  fail "the transcript does not say that the dismiss was not played"
play press_dismiss "press 8" "dismiss 7"
same_as_standard press_dismiss

# On the default settings the window waits for the user: the settings window's folder list
# (on its search page, in the middle of the tab item) takes a dropped file.
mkdir -p "$ex/noprefs"
printf 'open job/Example.lhd\npress 18\ndrop 2 job/Pictures/Maps/map.png\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nquit\n' > "$ex/settings_drop.script"
(cd "$ex" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$ex/noprefs" QM_TEMP_DIR="$ex/temp" timeout 60 \
  "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script settings_drop.script --transcript settings_drop.txt)
grep -qxF 'dropped 1 file(s) onto item 2 of "Settings"' "$ex/settings_drop.txt" && ! grep -q '^!' "$ex/settings_drop.txt" ||
  { fail "the settings window took no dropped file"; grep '^!' "$ex/settings_drop.txt"; }
pics="$ex/job/Pictures"
# A file dropped on the main window after the search becomes the choice of the selected
# picture (the first row, the portrait): the relink takes the dropped older copy.
play main_drop "reply 1" "drop 10 job/Pictures/Archive/2019/portrait.jpg" "press 8"
grep -qxF 'dropped 1 file(s) onto item 10 of "Quillmoor"' "$ex/main_drop.txt" && ! grep -q '^! drop' "$ex/main_drop.txt" ||
  fail "the main window took no dropped file"
grep -qF -- "-> <WORK>/job/Pictures/Archive/2019/portrait.jpg" "$work/main_drop.report" ||
  { fail "the dropped portrait was not relinked"; cat "$work/main_drop.report"; }
# Choosing by hand: the user opens the portrait's row (the second row; its three files follow
# it as rows 3 to 5, found in the order of their folders: Archive/2019, People, Web) and
# checks the archive copy in place of the newest; the relink takes the checked file.
play main_check "reply 1" "disclose 10 portrait.jpg" "check 10 3" "press 8"
grep -qxF 'opened row "portrait.jpg" of item 10 of "Quillmoor"' "$ex/main_check.txt" &&
  grep -qxF 'checked row "3" of item 10 of "Quillmoor"' "$ex/main_check.txt" && ! grep -q '^! ' "$ex/main_check.txt" ||
  { fail "the portrait's row was not opened or its file not checked"; grep -e '^! ' -e 'row' "$ex/main_check.txt"; }
grep -qF -- "-> <WORK>/job/Pictures/Archive/2019/portrait.jpg" "$work/main_check.report" ||
  { fail "the checked portrait was not relinked"; cat "$work/main_check.report"; }

# A FIFO named like the lost lighthouse in the search folder is no picture: the job does not
# wait on it, links nothing to it and relinks as the standard run does.
mkdir -p "$pics/Extra" && mkfifo "$pics/Extra/lighthouse.jpg" || fail "mkfifo"
play fifo_candidate "dismiss 7" "press 8"
same_as_standard fifo_candidate
grep -qF 'Extra/lighthouse.jpg' "$ex/job/Example.lhd" && fail "a link leads to the FIFO"
rm -rf "$pics/Extra"

# More candidates: the lost lighthouse and a newer copy of the map turn up in the search folder.
cp "$pics/Web/portrait.jpg" "$pics/lighthouse.jpg"
mkdir -p "$pics/New" && cp "$pics/Maps/map.png" "$pics/New/map.png" && touch -d '2024-06-01 UTC' "$pics/New/map.png"
play more_files "dismiss 7" "press 8"
grep -qF '7 pictures: 5 found and relinked, 0 still missing' "$work/more_files.report" || { fail "more files"; cat "$work/more_files.report"; }
grep -qF -- "-> <WORK>/job/Pictures/New/map.png" "$work/more_files.report" || fail "the newer map was not chosen"
# Bytes named like the map, newer than every real copy and in the folder searched first, are
# no picture the host can place: no candidate, and the newer real map is still chosen.
mkdir -p "$pics/0junk" && yes 'not a picture' | head -c 4096 > "$pics/0junk/map.png"
touch -d '2025-06-01 UTC' "$pics/0junk/map.png"
play junk_file "dismiss 7" "press 8"
grep -qF '7 pictures: 5 found and relinked, 0 still missing' "$work/junk_file.report" || { fail "junk file"; cat "$work/junk_file.report"; }
grep -qF -- "-> <WORK>/job/Pictures/New/map.png" "$work/junk_file.report" || fail "the junk named like the map won over the newer map"
! grep -qF "0junk" "$work/junk_file.report" || fail "the junk named like the map was linked"

# The large job: 20 boxes, 15 of whose pictures lie in the tree.
bench="$work/bench"
"$tools/qm_examplegen" bench "$bench" 20 200 15 || fail "qm_examplegen bench"
mkdir -p "$bench/prefs/HARROWBY/InDesignCS4" "$bench/temp"
"$tools/qm_jobprefs" "$bench/prefs/HARROWBY/InDesignCS4/Quillmoor.prf" "$bench/Tree" || fail "qm_jobprefs"
# A search folder that is not there, or a file in its place, is refused and nothing is written.
printf 'x' > "$work/afile"
for folder in "$bench/Tree/Missing" "$work/afile"; do
  "$tools/qm_jobprefs" "$work/refused.prf" "$bench/Tree" "$folder" 2> "$work/refused.err"
  [ $? -eq 1 ] && grep -q 'no such folder' "$work/refused.err" || fail "qm_jobprefs took $folder as a search folder"
  [ -e "$work/refused.prf" ] && fail "qm_jobprefs wrote preferences naming $folder"
done
cp "$bench/Bench.lhd" "$bench/before.lhd"
printf 'open Bench.lhd\nreply 1\npress 8\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n' > "$bench/job.script"
run_host "$bench" job.script transcript.txt
"$tools/qm_jobreport" "$bench/before.lhd" "$bench/Bench.lhd" "$bench/Tree" > "$work/bench.report"
[ $? -eq 0 ] || { fail "the bench job left findable pictures unlinked"; head -3 "$work/bench.report"; }
grep -qF '20 pictures: 15 found and relinked, 5 still missing' "$work/bench.report" || fail "bench: not 15 relinked"
exit $failed
