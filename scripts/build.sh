#!/usr/bin/env bash
# Configures and builds one configuration: "release" (default) or "asan".
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
case "$config" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON) ;;
  *) echo "unknown configuration $config (release or asan)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
