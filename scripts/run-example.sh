#!/usr/bin/env bash
# Sets up and builds the system, then runs the main job on the bundled example.
# The picture scan, disk search and relink are not built yet: for now this builds the
# deliverables that exist and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
echo
echo "Built: the core bundle build/Quillmoor.xdll (foundation library and platform services:"
echo "application object, object factory, preferences, error log, logging, file services)."
echo "Not yet built: the picture tracker, the layout-application plug-in, its host program and"
echo "the installer, so there is no document scan to run on an example yet."
