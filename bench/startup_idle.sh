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

XVFB_PID=""
KVTR_PID=""
cleanup() {
  if [ -n "$KVTR_PID" ]; then kill "$KVTR_PID" 2>/dev/null || true; wait "$KVTR_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ "$USE_DISPLAY" = 0 ]; then
  for n in $(seq 140 180); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.05
    done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""
  done
  [ -n "$XVFB_PID" ] || { echo "could not start Xvfb" >&2; exit 1; }
fi
[ -n "${DISPLAY:-}" ] || { echo "no display" >&2; exit 1; }
if [ -z "${ALSOFT_DRIVERS:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  export ALSOFT_DRIVERS=null
fi

now_ns() { date +%s%N; }

cd "$(dirname "$KVTR")"
START=$(now_ns)
"$KVTR" >/dev/null 2>&1 </dev/null &
KVTR_PID=$!

MAPPED=""
WID=""
DEADLINE=$(( START + 20000000000 ))
while [ "$(now_ns)" -lt "$DEADLINE" ]; do
  if WID=$(xdotool search --onlyvisible --pid "$KVTR_PID" 2>/dev/null); then
    MAPPED=$(now_ns)
    WID=$(echo "$WID" | head -n 1)
    break
  fi
  kill -0 "$KVTR_PID" 2>/dev/null || { echo "the tracker ended before showing its window" >&2; exit 1; }
done
[ -n "$MAPPED" ] || { echo "no window within 20 s" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$KVTR_PID/stat"; }
HZ=$(getconf CLK_TCK)
sleep "$SETTLE_SECONDS"
T0=$(now_ns); C0=$(ticks)
sleep "$IDLE_SECONDS"
T1=$(now_ns); C1=$(ticks)
HWM=$(awk '/^VmHWM/ { print $2 }' "/proc/$KVTR_PID/status")
P0=0; P1=0; C2=0; C3=0
if [ "$PLAY" = 1 ]; then
  xdotool windowfocus --sync "$WID" >/dev/null 2>&1 || true
  xdotool key F1
  sleep "$SETTLE_SECONDS"
  P0=$(now_ns); C2=$(ticks)
  sleep "$PLAY_SECONDS"
  P1=$(now_ns); C3=$(ticks)
fi

awk -v start="$START" -v mapped="$MAPPED" -v c0="$C0" -v c1="$C1" -v t0="$T0" -v t1="$T1" \
    -v hz="$HZ" -v hwm="$HWM" -v display="$DISPLAY" \
    -v p0="$P0" -v p1="$P1" -v c2="$C2" -v c3="$C3" 'BEGIN {
  printf "display                 %s\n", display
  printf "exec to window mapped   %.1f ms\n", (mapped - start) / 1e6
  printf "idle CPU over %.1f s    %.2f %% of one core\n", (t1 - t0) / 1e9,
         100 * (c1 - c0) / hz / ((t1 - t0) / 1e9)
  printf "peak RSS (VmHWM)        %.1f MiB\n", hwm / 1024
  if (p1 > p0)
    printf "playing CPU over %.1f s %.2f %% of one core\n", (p1 - p0) / 1e9,
           100 * (c3 - c2) / hz / ((p1 - p0) / 1e9)
}'
