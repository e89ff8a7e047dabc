#!/usr/bin/env bash
# The find-and-replace window end to end: three frames over two pictures, placed by the layout
# host and saved; then the pictures' folder is renamed, so that both pictures are missing. The
# script opens the window, types junk into both fields (and empties the replace field again),
# then the old folder's prefix over the junk in the find field and the new folder's prefix
# into the replace field, presses Replace all and Reload all, answers the message and closes
# the window. Every frame must end linked under the new folder, and the host must have played
# every queued step. Compares the transcript and the saved links with golden/
# (QM_UPDATE_GOLDEN=1 rewrites them).
#
#   run_find_replace_job.sh <source folder> <build folder> <work folder>
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
. "$src/tests/tools/job_common.sh"
fresh_work "$3"

draw_pngs "$work/Job/Old Pictures" a.png:120:80:2:300 b.png:64:64:0:72
cat > "$work/make.script" <<SCRIPT
new Layout
place 0 Job/Old Pictures/a.png
place 0 Job/Old Pictures/b.png
place 0 Job/Old Pictures/a.png
saveas Job/Replace.lhd
quit
SCRIPT
make_document "$work" make.script
mv "$work/Job/Old Pictures" "$work/Job/New Pictures"

# The window lists the paths in their colon form, so that is what the user types.
mkdir -p "$work/prefs" "$work/temp"
cat > "$work/job.script" <<SCRIPT
open Job/Replace.lhd
type 1 junk
type 2 junk
type 2
type 1 $(colon_form "$work/Job/Old Pictures/")
type 2 $(colon_form "$work/Job/New Pictures/")
$(replace_all_and_reload)
SCRIPT
run_host "$work" job.script transcript.txt
all_played "$work/transcript.txt"

links=$(grep -o '<link [^>]*>' "$work/Job/Replace.lhd")
[ "$(printf '%s\n' "$links" | grep -c .)" -eq 3 ] || fail "the document does not hold three links"
printf '%s\n' "$links" | grep -vF "path=\"$work/Job/New Pictures/" && fail "a frame is not linked under the new folder"
printf '%s\n' "$links" | grep -F ' state="' && fail "a link is not in the state of a file in place"

mkdir -p "$work/out"
normal_paths "$work" < "$work/transcript.txt" > "$work/out/transcript.txt"
printf '%s\n' "$links" | sed -e 's/ mtime="[0-9]*"//' | normal_paths "$work" > "$work/out/links.txt"
compare_golden "$src/tests/tools/find_replace_job/golden" "$work/out" transcript.txt links.txt
exit $failed
