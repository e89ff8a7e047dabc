#!/usr/bin/env bash
# Sets up and builds the system, then runs it on the bundled example: the layout-application
# stand-in's program opens the example document with the plug-in loaded, the plug-in binds the
# core bundle beside it, the product builds its menu, and the main window's menu item is
# chosen. The main window itself (scan, search and relink driven from its timer) is not built
# yet, so the choice ends there; the transcript shows how far the job goes today.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh release

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/layouthost/fixtures/sample.lhd "$work/"
cat > "$work/example.script" <<'SCRIPT'
open sample.lhd
menu Main:Plugin_Menu:Quillmoor:Main Window...
idle 2
quit
SCRIPT
mkdir -p "$work/prefs" "$work/temp"
cd "$work"
QM_PREFS_DIR="$work/prefs" QM_TEMP_DIR="$work/temp" \
  "$top/build/standins/layouthost/layouthost" --plugins "$top/build/Plug-Ins" --script example.script
