#!/usr/bin/env bash
# Sets up, builds, and runs the main job on the bundled example: a three-page document whose
# pictures moved from "Old Job" to "Pictures" (one is lost, one changed in place, one is
# embedded, one sits on the master page, one on a hidden layer, and one name has three
# candidates of different dates and resolutions). The layout application's stand-in opens it
# with the plug-in loaded, chooses the product's "Main Window..." item, lets the window scan,
# search, assign and relink, saves the document and quits. Prints what happened and where the
# saved document, the HTML pages and the pictures of the windows (PNG snapshots) are; the
# folder is kept for a look.
# Exit status 0 when every picture that can be found was relinked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-example.XXXXXX")
echo "Running the example job in $work"
status=0
bash scripts/example-job.sh build "$work" || status=$?
shots=$(find "$work/snapshots" -name '*.png' 2>/dev/null | wc -l)
echo "Pictures of the windows as the job showed them ($shots PNG files): $work/snapshots"
exit "$status"
