#!/usr/bin/env bash
# Sets up and builds the system, then runs the main job on the bundled example.
# The picture scan, disk search and relink are not built yet: for now this builds the
# libraries that exist and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
echo
echo "Built: the foundation library and the operating-system stand-in (build/)."
echo "Not yet built: the core bundle, the plug-in and the host program, so there is no"
echo "document scan to run on the example yet."
