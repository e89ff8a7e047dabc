#!/usr/bin/env bash
# Runs the main job on the example, from an existing build: writes the example job into a
# folder, the preferences that name its search folder, and a layouthost script that opens the
# document, chooses "Main Window...", lets the window scan, search, assign and relink, saves
# the document and quits; then says in words what happened.
#
#   scripts/example-job.sh <build folder> <work folder>
#
# The work folder holds afterwards: job/ (the document, its pictures), before.lhd (the
# document as it was), job.script, transcript.txt, report.txt, prefs/, temp/ (the HTML
# pages under temp/HARROWBY/InDesignCS4/HTML) and snapshots/ (a PNG of each window when it was
# shown, when a step of its work ended, before it closed and after each of the user's steps).
# Exit status 0 when every picture that can be found was relinked.
set -uo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
tools="$build/tools/examplegen"

rm -rf "$work/job" "$work/prefs" "$work/temp" "$work/snapshots"
mkdir -p "$work/prefs" "$work/temp"
"$tools/qm_examplegen" example "$work/job" || exit 2
cp "$work/job/Example.lhd" "$work/before.lhd"
# The host that loads the plug-in keeps the product's preferences in this folder.
prefs="$work/prefs/HARROWBY/InDesignCS4"
mkdir -p "$prefs"
"$tools/qm_jobprefs" "$prefs/Quillmoor.prf" "$work/job/Pictures" || exit 2

# The window is modal: it runs its timer inside the menu choice and closes itself when the
# relink is done, so what the user does in it is queued before the choice. One picture is
# nowhere to be found, so the automatic run stops after the search with the results incomplete
# and says so in a message box, as it does for a user: the user answers the message (reply 1,
# its OK button), opens the row of the portrait, which has three files, to see which of them
# is chosen (disclose: the row's triangle in the list, item 10), and then presses the relink
# button (item 8), which relinks every picture that has a file.
cat > "$work/job.script" <<'SCRIPT'
open job/Example.lhd
reply 1
disclose 10 portrait.jpg
press 8
menu Main:Plugin_Menu:Quillmoor:Main Window...
idle 60
save
quit
SCRIPT

(cd "$work" && TZ=UTC LC_ALL=C QM_PREFS_DIR="$work/prefs" QM_TEMP_DIR="$work/temp" \
  "$build/standins/layouthost/layouthost" --plugins "$build/Plug-Ins" --script job.script \
  --transcript transcript.txt --snapshots snapshots)
host=$?

"$tools/qm_jobreport" "$work/before.lhd" "$work/job/Example.lhd" "$work/job/Pictures" > "$work/report.txt"
status=$?
bash "$(dirname "$0")/job-summary.sh" "$work/report.txt" "$work/transcript.txt" "$host" "$work/job/Example.lhd" \
  "$work/temp" | tee "$work/summary.txt"
[ "$host" -eq 0 ] || exit 1
exit "$status"
