#!/usr/bin/env bash
# The job report against relinks made by hand in the layout host: the example's pictures
# relinked frame by frame with the host's `relink` verb, saved once with one findable picture
# left and once with all of them; the report must name the relinks, the picture left and the
# lost one, and end with 1 and then 0.
#
#   report_by_hand.sh <build folder> <work folder>
set -uo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../job_common.sh"
fresh_work "$2"
mkdir -p "$work/prefs" "$work/temp"
tools="$build/tools/examplegen"
"$tools/qm_examplegen" example "$work/job" || exit 1
pics="$work/job/Pictures"
cat > "$work/hand.script" <<SCRIPT
open job/Example.lhd
relink 22 $pics/Logos/logo.png
relink 40 $pics/Harbour/harbour.tif
relink 60 $pics/Maps/map.png
saveas partial.lhd
relink 43 $pics/Web/portrait.jpg
saveas full.lhd
quit
SCRIPT
run_host "$work" hand.script transcript.txt
[ "$failed" -eq 0 ] || exit 1

expect() {  # name, expected status, document, lines the report must hold
  local name=$1 want=$2 doc=$3
  shift 3
  "$tools/qm_jobreport" "$work/job/Example.lhd" "$work/$doc" "$pics" > "$work/$name.txt"
  local got=$?
  [ "$got" -eq "$want" ] || { echo "FAILED $name: exit status $got, expected $want"; failed=1; }
  for line in "$@"; do
    grep -qxF -- "$line" "$work/$name.txt" || { echo "FAILED $name: no line \"$line\""; failed=1; }
  done
  [ "$failed" -eq 0 ] || cat "$work/$name.txt"
}
expect partial 1 partial.lhd \
  "7 pictures: 3 found and relinked, 2 still missing, 1 findable but not relinked." \
  "  $work/job/Old Job/Logos/logo.png" "    -> $pics/Logos/logo.png" \
  "    -> $pics/Maps/map.png" \
  "  $work/job/Old Job/Images/portrait.jpg" \
  "  $work/job/Old Job/Images/lighthouse.jpg (no file of that name in the search folders)" \
  "Embedded in the document (1):"
expect full 0 full.lhd \
  "7 pictures: 4 found and relinked, 1 still missing, 0 findable but not relinked." \
  "    -> $pics/Web/portrait.jpg"
# A document that cannot be read is an error of its own.
"$tools/qm_jobreport" "$work/job/Example.lhd" "$work/nothing.lhd" "$pics" > /dev/null 2>&1
[ $? -eq 2 ] || { echo "FAILED: an unreadable document does not end with 2"; failed=1; }
exit $failed
