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
  links_are "$1" "${standard_links[@]}"
}
# links_are NAME LINE...: every picture's link after the run NAME is as the lines say, one a
# picture in the document's order: "NAME -> FILE" (relinked to FILE) or "NAME -> unchanged".
links_are() {
  local name=$1
  shift
  document_links_are "$name" "$ex/before.lhd" "$ex/job/Example.lhd" "$ex" "$@"
}
# document_links_are NAME BEFORE AFTER FOLDER LINE...: as links_are, for the document BEFORE
# saved as AFTER, FOLDER written as <WORK>.
document_links_are() {
  local name=$1 before=$2 after=$3 folder=$4
  shift 4
  picture_links "$before" "$after" "$folder" > "$work/$name.links"
  printf '%s\n' "$@" | diff -u - "$work/$name.links" > "$work/$name.links.diff" ||
    { fail "$name: the pictures' links are not as they should be"; cat "$work/$name.links.diff"; }
}
# What the standard run leaves: the pictures found relinked, the others as they were.
standard_links=(
  "logo.png -> <WORK>/job/Pictures/Logos/logo.png"
  "harbour.tif -> <WORK>/job/Pictures/Harbour/harbour.tif"
  "portrait.jpg -> <WORK>/job/Pictures/Web/portrait.jpg"
  "map.png -> <WORK>/job/Pictures/Maps/map.png"
  "lighthouse.jpg -> unchanged"
  "cover.png -> unchanged"
  "stamp.jpg -> unchanged"
)

# A queued dismiss closes the message that comes up during the search.
play dismiss_only "dismiss 7" "press 8"
grep -qxF 'dismissed "Message" with item 7' "$ex/dismiss_only.txt" || fail "the queued dismiss was not played"
links_are dismiss_only "${standard_links[@]}"
# Replies, dismissals and presses in any order relink as the standard run does; what no
# window asked for is said in the transcript, as no failure.
play reply_dismiss_press "reply 1" "dismiss 7" "press 8"
same_as_standard reply_dismiss_press
grep -qxF 'not needed: dismiss 7 (line 3): nothing asked for it' "$ex/reply_dismiss_press.txt" ||
  fail "the transcript does not say that the dismiss was not needed"
play press_dismiss "press 8" "dismiss 7"
same_as_standard press_dismiss

# On the default settings the window waits for the user (once it said that the settings name
# no search folder): the settings window's folder list (on its search page, in the middle of
# the tab item) takes a dropped file. The user accepts the settings with the close box, saves
# the set and closes the main window.
mkdir -p "$ex/noprefs"
cp "$ex/before.lhd" "$ex/job/Example.lhd"
printf 'open job/Example.lhd\nreply 1\npress 18\ndrop 2 job/Pictures/Maps/map.png\nclosebox\nreply 1\nclosebox\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nsave\nquit\n' > "$ex/settings_drop.script"
(cd "$ex" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$ex/noprefs" QM_TEMP_DIR="$ex/temp" timeout 60 \
  "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script settings_drop.script --transcript settings_drop.txt)
grep -qxF 'dropped 1 file(s) onto item 2 of "Settings"' "$ex/settings_drop.txt" && ! grep -q '^!' "$ex/settings_drop.txt" ||
  { fail "the settings window took no dropped file"; grep '^!' "$ex/settings_drop.txt"; }
# Nothing was searched, so nothing was relinked.
links_are settings_drop "logo.png -> unchanged" "harbour.tif -> unchanged" "portrait.jpg -> unchanged" \
  "map.png -> unchanged" "lighthouse.jpg -> unchanged" "cover.png -> unchanged" "stamp.jpg -> unchanged"
pics="$ex/job/Pictures"
# The list shows the pictures by name, from the smallest: cover.png, harbour.tif,
# lighthouse.jpg, logo.png, map.png, portrait.jpg, stamp.jpg; the first row is selected.
# A file dropped on the main window after the search becomes the choice of the selected
# picture (the cover, changed in place) and of no other: the relink takes the dropped file
# for it, and every other picture is relinked as in the standard run.
play main_drop "reply 1" "drop 10 job/Pictures/Archive/2019/portrait.jpg" "press 8"
grep -qxF 'dropped 1 file(s) onto item 10 of "Quillmoor"' "$ex/main_drop.txt" && ! grep -q '^! drop' "$ex/main_drop.txt" ||
  fail "the main window took no dropped file"
links_are main_drop "${standard_links[@]:0:5}" "cover.png -> <WORK>/job/Pictures/Archive/2019/portrait.jpg" \
  "stamp.jpg -> unchanged"
# A dropped file that is no picture the host can place (a FIFO, bytes of no format, a copy
# of a picture cut short) is passed over without a word; no picture's choice changes. A
# valid picture far too large to preview (20,000 pixels square, of one colour) is judged from
# its header as the search judges it: it becomes the choice.
mkfifo "$ex/dropped.fifo" || fail "mkfifo"
head -c 5000 /dev/urandom > "$ex/dropped.jpg"
head -c 40 "$pics/Maps/map.png" > "$ex/dropped.png"
python3 - "$ex/huge.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
packer = zlib.compressobj(9)
row = b"\0" + b"\xff" * (20000 // 8)
data = b"".join(packer.compress(row) for _ in range(20000)) + packer.flush()
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
# The run's one message is the search's own.
search_message='message "Pictures for which no file was found: 3" answered 1'
for dropped in dropped.fifo dropped.jpg dropped.png; do
  play "drop_${dropped#*.}" "reply 1" "drop 10 $dropped" "press 8"
  [ "$(grep '^message ' "$ex/drop_${dropped#*.}.txt")" = "$search_message" ] ||
    { fail "the drop of $dropped was not passed over without a word"; grep '^message ' "$ex/drop_${dropped#*.}.txt"; }
  links_are "drop_${dropped#*.}" "${standard_links[@]}"
done
play drop_huge "reply 1" "drop 10 huge.png" "press 8"
[ "$(grep '^message ' "$ex/drop_huge.txt")" = "$search_message" ] ||
  { fail "the drop of a huge picture said more than the search"; grep '^message ' "$ex/drop_huge.txt"; }
links_are drop_huge "${standard_links[@]:0:5}" "cover.png -> <WORK>/huge.png" "stamp.jpg -> unchanged"
rm -f "$ex/dropped.fifo" "$ex/dropped.jpg" "$ex/dropped.png" "$ex/huge.png"
# Choosing by hand: the user opens the portrait's row (the sixth row; its three files follow
# it as rows 7 to 9, found in the order of their folders: Archive/2019, People, Web) and
# checks the archive copy in place of the newest; the relink takes the checked file.
play main_check "reply 1" "disclose 10 portrait.jpg" "check 10 7" "press 8"
grep -qxF 'opened row "portrait.jpg" of item 10 of "Quillmoor"' "$ex/main_check.txt" &&
  grep -qxF 'checked row "7" of item 10 of "Quillmoor"' "$ex/main_check.txt" && ! grep -q '^! ' "$ex/main_check.txt" ||
  { fail "the portrait's row was not opened or its file not checked"; grep -e '^! ' -e 'row' "$ex/main_check.txt"; }
links_are main_check "${standard_links[@]:0:2}" "portrait.jpg -> <WORK>/job/Pictures/Archive/2019/portrait.jpg" \
  "${standard_links[@]:3}"
# The portrait's row opened, closed and opened again by its triangle shows its three files
# again, and the archive copy checked among them is the one relinked: on the example's
# preferences and on those the README's own job writes (its folders Pictures and Current).
mkdir -p "$ex/readme-prefs/HARROWBY/InDesignCS4"
"$tools/qm_jobprefs" "$ex/readme-prefs/HARROWBY/InDesignCS4/Quillmoor.prf" "$ex/job/Pictures" "$ex/job/Current" ||
  fail "qm_jobprefs for the README's job"
for prefs in prefs readme-prefs; do
  PREFS="$ex/$prefs" play_example "$ex" "reopen_$prefs" "reply 1" "disclose 10 portrait.jpg" "disclose 10 portrait.jpg" \
    "disclose 10 portrait.jpg" "check 10 7" "press 8"
  [ "$status" -eq 0 ] || fail "reopen_$prefs: the host ended with status $status"
  grep -e ' row "' -e '^! ' "$ex/reopen_$prefs.txt" > "$work/reopen_$prefs.rows"
  printf '%s\n' 'opened row "portrait.jpg" of item 10 of "Quillmoor"' 'closed row "portrait.jpg" of item 10 of "Quillmoor"' \
    'opened row "portrait.jpg" of item 10 of "Quillmoor"' 'checked row "7" of item 10 of "Quillmoor"' |
    diff -u - "$work/reopen_$prefs.rows" || fail "reopen_$prefs: the portrait's row did not open, close and open again"
  links_are "reopen_$prefs" "${standard_links[@]:0:2}" "portrait.jpg -> <WORK>/job/Pictures/Archive/2019/portrait.jpg" \
    "${standard_links[@]:3}"
done
# With the row open its files show the picture's name too: the name reaches no one row, so the
# check is refused with the rows' numbers, nothing is ticked, and the job relinks as the
# standard run does.
play_example "$ex" main_check_name "reply 1" "disclose 10 portrait.jpg" "check 10 portrait.jpg" "press 8"
[ "$status" -eq 1 ] || fail "the host did not end with status 1 on a check of a name four rows show"
grep -qxF '! check 10 portrait.jpg (line 4) could not be played: rows 6, 7, 8 and 9 of the list show "portrait.jpg": name the row by its number' \
  "$ex/main_check_name.txt" || { fail "a check of a name four rows show was not refused"; grep -e 'row' "$ex/main_check_name.txt"; }
links_are main_check_name "${standard_links[@]}"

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
more_links=(
  "logo.png -> <WORK>/job/Pictures/Logos/logo.png"
  "harbour.tif -> <WORK>/job/Pictures/Harbour/harbour.tif"
  "portrait.jpg -> <WORK>/job/Pictures/Web/portrait.jpg"
  "map.png -> <WORK>/job/Pictures/New/map.png"
  "lighthouse.jpg -> <WORK>/job/Pictures/lighthouse.jpg"
  "cover.png -> unchanged"
  "stamp.jpg -> unchanged"
)
play more_files "dismiss 7" "press 8"
links_are more_files "${more_links[@]}"
# Bytes named like the map, newer than every real copy and in the folder searched first, are
# no picture the host can place: no candidate, and the newer real map is still chosen.
mkdir -p "$pics/0junk" && yes 'not a picture' | head -c 4096 > "$pics/0junk/map.png"
touch -d '2025-06-01 UTC' "$pics/0junk/map.png"
play junk_file "dismiss 7" "press 8"
links_are junk_file "${more_links[@]}"
rm -rf "$pics/0junk"
# Copies cut short after their first 40 bytes (a copy that stopped), newer than every whole
# copy and in the folder searched first: their data ends before the format says it does, so
# they are no candidates, and the whole copies are chosen.
mkdir -p "$pics/0cut"
for picture in Maps/map.png Logos/logo.png; do
  head -c 40 "$pics/$picture" > "$pics/0cut/${picture#*/}"
  touch -d '2025-06-01 UTC' "$pics/0cut/${picture#*/}"
done
play cut_files "dismiss 7" "press 8"
links_are cut_files "${more_links[@]}"
rm -rf "$pics/0cut"

# The large job: 20 boxes, 15 of whose pictures lie in the tree.
bench="$work/bench"
"$tools/qm_examplegen" bench "$bench" 20 200 15 || fail "qm_examplegen bench"
mkdir -p "$bench/prefs/HARROWBY/InDesignCS4" "$bench/temp"
"$tools/qm_jobprefs" "$bench/prefs/HARROWBY/InDesignCS4/Quillmoor.prf" "$bench/Tree" || fail "qm_jobprefs"
# A search folder that is not there, or a file in its place, is refused and nothing is written.
printf 'x' > "$work/afile"
for folder in "$bench/Tree/Missing:no such folder" "$work/afile:is a file, not a folder"; do
  "$tools/qm_jobprefs" "$work/refused.prf" "$bench/Tree" "${folder%%:*}" 2> "$work/refused.err"
  [ $? -eq 1 ] && grep -qF "${folder#*:}" "$work/refused.err" || fail "qm_jobprefs took ${folder%%:*} as a search folder"
  [ -e "$work/refused.prf" ] && fail "qm_jobprefs wrote preferences naming ${folder%%:*}"
done
cp "$bench/Bench.lhd" "$bench/before.lhd"
printf 'open Bench.lhd\nreply 1\npress 8\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n' > "$bench/job.script"
run_host "$bench" job.script transcript.txt
"$tools/qm_jobreport" "$bench/before.lhd" "$bench/Bench.lhd" "$bench/Tree" > "$work/bench.report"
[ $? -eq 0 ] || { fail "the bench job left findable pictures unlinked"; head -3 "$work/bench.report"; }
grep -qF '20 pictures: 15 found and relinked, 5 still missing' "$work/bench.report" || fail "bench: not 15 relinked"
# The 15 pictures of the tree lie spread over its first four folders of 50 files, one in 13
# files; the last five are nowhere.
document_links_are bench "$bench/before.lhd" "$bench/Bench.lhd" "$bench" \
  "pic0.png -> <WORK>/Tree/f0/g0/pic0.png" "pic1.png -> <WORK>/Tree/f0/g0/pic1.png" \
  "pic2.png -> <WORK>/Tree/f0/g0/pic2.png" "pic3.png -> <WORK>/Tree/f0/g0/pic3.png" \
  "pic4.png -> <WORK>/Tree/f0/g1/pic4.png" "pic5.png -> <WORK>/Tree/f0/g1/pic5.png" \
  "pic6.png -> <WORK>/Tree/f0/g1/pic6.png" "pic7.png -> <WORK>/Tree/f0/g1/pic7.png" \
  "pic8.png -> <WORK>/Tree/f0/g2/pic8.png" "pic9.png -> <WORK>/Tree/f0/g2/pic9.png" \
  "pic10.png -> <WORK>/Tree/f0/g2/pic10.png" "pic11.png -> <WORK>/Tree/f0/g2/pic11.png" \
  "pic12.png -> <WORK>/Tree/f0/g3/pic12.png" "pic13.png -> <WORK>/Tree/f0/g3/pic13.png" \
  "pic14.png -> <WORK>/Tree/f0/g3/pic14.png" "pic15.png -> unchanged" "pic16.png -> unchanged" \
  "pic17.png -> unchanged" "pic18.png -> unchanged" "pic19.png -> unchanged"
exit $failed
