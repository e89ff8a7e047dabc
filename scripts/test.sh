#!/usr/bin/env bash
# Sets up, builds and runs every test in both configurations (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for config in release asan; do
  echo "== $config"
  bash scripts/build.sh "$config"
  dir=build; [ "$config" = asan ] && dir=build-asan
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300
done
