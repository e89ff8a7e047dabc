#!/usr/bin/env bash
# busy_load.sh — a repeatable load for running a benchmark on a busy machine: N processes
# that spin on the CPU and one that keeps touching a block of memory (so pages are taken and
# given back all the time, as under other builds and tests), for as long as the command given
# runs. Usage: busy_load.sh [-n SPINNERS] [-m MEGABYTES] -- command [args...]
# Defaults: as many spinners as processors, 512 MB. Prints the load average at the start and
# the end on standard error; ends every process it started.
set -euo pipefail
spinners=$(nproc)
megabytes=512
while [ $# -gt 0 ]; do
  case "$1" in
    -n) spinners=$2; shift 2 ;;
    -m) megabytes=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-n SPINNERS] [-m MEGABYTES] -- command [args...]" >&2; exit 2; }
pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap stop EXIT
for ((i = 0; i < spinners; i++)); do
  ( while :; do :; done ) &
  pids+=($!)
done
# Maps, touches page by page and unmaps a block again and again.
python3 -c '
import mmap, sys
size = int(sys.argv[1]) << 20
while True:
    m = mmap.mmap(-1, size)
    for at in range(0, size, 4096):
        m[at] = 1
    m.close()
' "$megabytes" &
pids+=($!)
echo "busy_load: $spinners spinners, $megabytes MB touched; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
status=0
"$@" || status=$?
echo "busy_load: load at the end $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit $status
