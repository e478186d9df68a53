#!/usr/bin/env bash
# Start-up and idle cost of the tracker: runs build/kvtr on a private Xvfb
# (or on $DISPLAY with --display), and prints
#   - the time from exec to the window being mapped,
#   - the process's CPU use while idle over IDLE_SECONDS (20) from /proc,
#   - its peak resident memory (VmHWM),
#   - with --play, also its CPU use over PLAY_SECONDS (20) after F1 is
#     pressed on its window (the blank song playing).
# Usage: bench/startup_idle.sh [--display] [--play] [path/to/kvtr]
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/process_measure.sh"
USE_DISPLAY=0
PLAY=0
while [ $# -gt 0 ]; do
  case "$1" in
    --display) USE_DISPLAY=1; shift ;;
    --play) PLAY=1; shift ;;
    *) break ;;
  esac
done
KVTR=$(realpath "${1:-$ROOT/build/kvtr}")
IDLE_SECONDS=${IDLE_SECONDS:-20}
PLAY_SECONDS=${PLAY_SECONDS:-20}
SETTLE_SECONDS=${SETTLE_SECONDS:-1}

for tool in xdotool Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/run installs it)" >&2; exit 1; }
done
[ -x "$KVTR" ] || { echo "no tracker at $KVTR: build it first (scripts/run)" >&2; exit 1; }

trap bench_cleanup EXIT
[ "$USE_DISPLAY" = 1 ] || bench_private_display
bench_private_home
[ -n "${DISPLAY:-}" ] || { echo "no display" >&2; exit 1; }
if [ -z "${ALSOFT_DRIVERS:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  export ALSOFT_DRIVERS=null
fi

bench_launch "KVTR Tracker" "$(dirname "$KVTR")" "$KVTR"
sleep "$SETTLE_SECONDS"
IDLE=$(bench_cpu_percent "$IDLE_SECONDS")
HWM=$(bench_peak_rss_mib)
echo "display                 $DISPLAY"
echo "exec to window mapped   $APP_MAPPED_MS ms"
echo "idle CPU over ${IDLE_SECONDS} s      $IDLE % of one core"
echo "peak RSS (VmHWM)        $HWM MiB"
if [ "$PLAY" = 1 ]; then
  bench_key F1
  sleep "$SETTLE_SECONDS"
  echo "playing CPU over ${PLAY_SECONDS} s   $(bench_cpu_percent "$PLAY_SECONDS") % of one core"
fi
