#!/usr/bin/env bash
# The settings window end to end, driven as a user drives it: the main window's button opens
# it, the window's own tab buttons switch its pages, and check boxes and an edit field that
# lie inside the pages' group boxes are clicked and typed into by their page and item
# ("PAGE:ITEM"). The window's close box accepts it, the user agrees to save the set, and the
# saved preferences must hold exactly the changes made. Compares the transcript and the saved
# set with golden/ (QM_UPDATE_GOLDEN=1 rewrites them).
#
#   run_settings_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"
tools="$build/tools/examplegen"
prefs="$work/prefs/HARROWBY/InDesignCS4/Quillmoor.prf"

# The product's defaults, as a first run without preferences stores them.
mkdir -p "$work/prefs" "$work/temp"
printf 'new Layout\nquit\n' > "$work/defaults.script"
run_host "$work" defaults.script defaults.txt
"$tools/qm_jobprefs" --show "$prefs" > "$work/before.txt" || fail "qm_jobprefs cannot read the defaults"

# The defaults name no search folder, which the main window says when it opens (reply 1).
# Items 3-6 of the window are its tab buttons; on the search page (1) item 8 is "Match case",
# 9 "Wildcard search" and 10 its match count, all inside the page's group box; on the document
# page (2) items 1 and 5 are "Include master pages" and "Ignore linked pictures", inside its
# group box. Item 4 alone is the window's Documents button, never the search page's item 4.
# The main window is closed at the end with its close box.
cat > "$work/job.script" <<SCRIPT
new Layout
reply 1
press 18
press 1:8
press 1:9
type 1:10 2
press 4
press 2:1
press 2:5
press 3
closebox
reply 1
closebox
menu Main:Plugin_Menu:Quillmoor:Main Window...
quit
SCRIPT
run_host "$work" job.script transcript.txt
all_played "$work/transcript.txt"
"$tools/qm_jobprefs" --show "$prefs" > "$work/after.txt" || fail "qm_jobprefs cannot read the saved preferences"

# Exactly the options the user changed differ from the defaults.
was=$(diff "$work/before.txt" "$work/after.txt" | sed -n 's/^< //p')
now=$(diff "$work/before.txt" "$work/after.txt" | sed -n 's/^> //p')
[ "$was" = "$(printf '%s\n' 'mCaseSensitive 1' 'mWildcardSearchChk 0' 'mWildcardMatchCnt 0' 'mUseMasterPages 0' \
  'mIgnoreLinkedPictures 0')" ] || fail "other options than the changed ones differ from the defaults: $was"
[ "$now" = "$(printf '%s\n' 'mCaseSensitive 0' 'mWildcardSearchChk 1' 'mWildcardMatchCnt 2' 'mUseMasterPages 1' \
  'mIgnoreLinkedPictures 1')" ] || fail "the saved set does not hold the changes made: $now"

# The window in German, with its snapshots: its tab buttons show the German names. On the
# automation page the popup of how to choose is shown disabled while "Assign automatically"
# is off: a choice there is refused, and said, as a click on it does nothing (the host then
# ends with status 1); once the box is checked the popup takes the choice.
german="$work/german"
mkdir -p "$german/prefs" "$german/temp"
cat > "$german/job.script" <<SCRIPT
new Layout
press 18
press 5
choose 3:4 2
press 3:3
choose 3:4 2
closebox
reply 1
menu Main:Plugin_Menu:Quillmoor:Hauptfenster...
quit
SCRIPT
(cd "$german" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$german/prefs" QM_TEMP_DIR="$german/temp" timeout 60 \
  "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --language 19 --script job.script \
  --transcript transcript.txt --snapshots snapshots > host-out.txt 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "the host ended with status $status, not 1, after the refused choice"
grep -qxF '! choose 3:4 2 (line 4) could not be played: item 3:4 is disabled: a click on it does nothing' \
  "$german/transcript.txt" || fail "the choice in the disabled popup was not refused with its reason"
[ "$(grep -c '^chose "2" in item 3:4 of "Einstellungen"$' "$german/transcript.txt")" -eq 1 ] ||
  fail "the enabled popup did not take the choice once"
grep -qxF 'mAutoAssignRowData 1' <("$tools/qm_jobprefs" --show "$german/prefs/HARROWBY/InDesignCS4/Quillmoor.prf") ||
  fail "the choice made in the enabled popup was not saved"
QM_SETTINGS_SNAPSHOTS="$german/snapshots" "$build/tests/tools/test_tools" --gtest_filter='SettingsWindowSnapshots.*' ||
  fail "the German settings window's snapshots"

mkdir -p "$work/out"
normal_paths "$work" < "$work/transcript.txt" > "$work/out/transcript.txt"
cp "$work/after.txt" "$work/out/settings.txt"
compare_golden "$src/tests/tools/settings_job/golden" "$work/out" transcript.txt settings.txt
exit $failed
