#!/usr/bin/env bash
# What the user running the example job is told when something is off, in the three places
# they look: the host's exit status, the transcript's line and the job's summary
# (scripts/job-summary.sh). A search folder that is gone or is a file, settings that name no
# search folder, a window left waiting when the script ends, and queued actions the job did
# not need (no failure, and a dismissal is offered to no window but one above another).
#
#   run_said.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"

bash "$src/scripts/example-job.sh" "$build" "$work/ex" > /dev/null 2>&1 || fail "the standard example job"
ex="$work/ex"
pics="$ex/job/Pictures"

# play NAME [lines...]: the job once more on a fresh temporary folder (play_example, with its
# $PREFS and $MENU), with the lines between opening the document and the menu choice; the
# host's status in $status, the summary in NAME.summary.
play() {
  local name=$1
  rm -rf "$ex/temp" && mkdir -p "$ex/temp"
  play_example "$ex" "$@"
  "$build/tools/examplegen/qm_jobreport" "$ex/before.lhd" "$ex/job/Example.lhd" "$pics" > "$ex/$name.report"
  bash "$src/scripts/job-summary.sh" "$ex/$name.report" "$ex/$name.txt" "$status" "$ex/job/Example.lhd" "$ex/temp" \
    > "$ex/$name.summary"
}
# expect NAME STATUS: the host ended with STATUS.
expect() {
  [ "$status" -eq "$2" ] || fail "$1: the host ended with status $status, not $2"
}
# line NAME TEXT: the transcript holds the line TEXT.
line() {
  grep -qxF -- "$2" "$ex/$1.txt" || { fail "$1: the transcript has no line: $2"; grep -e '^!' -e '^system alert' -e '^not needed' "$ex/$1.txt"; }
}
# no_line NAME PATTERN: no line of the transcript matches PATTERN.
no_line() {
  ! grep -q -- "$2" "$ex/$1.txt" || { fail "$1: the transcript has a line matching $2"; grep -- "$2" "$ex/$1.txt"; }
}
# summary NAME HEADING TEXT: the summary lists TEXT under HEADING.
summary() {
  awk -v h="$2" -v t="  $3" '$0 == h {under = 1; next} /^[^ ]/ {under = 0} under && $0 == t {found = 1} END {exit !found}' \
    "$ex/$1.summary" || { fail "$1: the summary does not list \"$3\" under \"$2\""; cat "$ex/$1.summary"; }
}

# A search folder that is gone, or a file in its place: said like a folder the product cannot
# use, in an alert the summary lists, also in the automatic run. The steps all played.
mv "$pics" "$ex/Pictures.away"
for kind in gone file; do
  [ "$kind" = file ] && printf 'x' > "$pics"
  play "folder_$kind" "reply 1" "press 8"
  expect "folder_$kind" 0
  said="The search folder \"$(colon_form "$pics")\" cannot be searched: it is not there, or it is no folder."
  line "folder_$kind" "system alert \"$said\" answered 1"
  summary "folder_$kind" "The product said:" "$said"
  rm -f "$pics"
done
mv "$ex/Pictures.away" "$pics"

# Preferences written beside HARROWBY/InDesignCS4 instead of in it: the product starts on its
# defaults, which name no search folder, and says that there is nothing to search. Nothing is
# searched or chosen, the relink changes nothing and the window is left waiting.
mkdir -p "$ex/beside"
cp "$ex/prefs/HARROWBY/InDesignCS4/Quillmoor.prf" "$ex/beside/Quillmoor.prf"
nothing='There is no folder to search: the settings name no search folder. Search folders are chosen on the Search page of the settings.'
PREFS="$ex/beside" play nothing "reply 1" "press 8"
expect nothing 1
line nothing "system alert \"$nothing\" answered 1"
summary nothing "The product said:" "$nothing"

# A window that still waits for the user when the script has nothing more for it: the main
# window after the search stopped at the lost lighthouse, the about box, and the settings
# window after its close was refused for a wildcard search without a match count (both it and
# the main window below it).
play main_waits
MENU="Main:Plugin_Menu:Quillmoor:About Quillmoor..." play about_waits
play settings_waits "reply 1" "press 18" "press 1:9" "type 1:10 abc" "closebox"
for name in main_waits about_waits settings_waits; do
  expect "$name" 1
  line "$name" '! "Quillmoor" still waits for the user: the script has nothing more to do there'
  summary "$name" "The host reported:" '"Quillmoor" still waits for the user: the script has nothing more to do there'
  grep -qxF 'The host ended with status 1.' "$ex/$name.summary" || fail "$name: the summary does not give the status"
done
line settings_waits 'message "A wildcard search needs a match count above 0." answered 1 (nothing queued for it)'
line settings_waits '! "Settings" still waits for the user: the script has nothing more to do there'

# A queued action the job did not need is no failure: the job relinks as the standard run
# does, ends with 0 and reports no failed step.
play unneeded "reply 1" "dismiss 7" "press 8"
expect unneeded 0
line unneeded 'not needed: dismiss 7 (line 3): nothing asked for it'
no_line unneeded '^!'
summary unneeded "Queued in the script, but nothing asked for it:" 'dismiss 7 (line 3)'
grep -q '^The host reported' "$ex/unneeded.summary" && fail "unneeded: the summary reports a failure"
grep -qF '7 pictures: 4 found and relinked' "$ex/unneeded.report" || { fail "unneeded: not relinked"; cat "$ex/unneeded.report"; }
# A dismissal is for a window above another: the main window that waits on the default
# settings is not offered it. What failed is the window left waiting, not the dismissal.
PREFS="$ex/beside" play dismiss_alone "reply 1" "dismiss 7"
expect dismiss_alone 1
line dismiss_alone 'not needed: dismiss 7 (line 3): nothing asked for it'
line dismiss_alone '! "Quillmoor" still waits for the user: the script has nothing more to do there'
no_line dismiss_alone '^! dismiss'
exit $failed
