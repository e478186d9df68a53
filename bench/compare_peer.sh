#!/usr/bin/env bash
# The tracker against a lean peer, GoatTracker, measured one after the other
# on the same private Xvfb in the same way as bench/startup_idle.sh: time from
# exec to the window being mapped, CPU of the whole process while idle over
# IDLE_SECONDS (20) and while playing over PLAY_SECONDS (20), and peak RSS.
# Prints a table with the ratios KVTR / GoatTracker.
#
# KVTR plays a pattern typed in through its window (a note on every row of
# all four voices, so rows scroll and meters move all the time); GoatTracker
# plays its example song PEER_SONG (dojo.sng) with F1. Without a sound card
# KVTR uses OpenAL Soft's null backend and GoatTracker SDL's dummy driver,
# both of which still run their mixers. Installs nothing: it names what is
# missing and stops.
# Usage: bench/compare_peer.sh [path/to/kvtr]
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/process_measure.sh"
KVTR=$(realpath -m "${1:-$ROOT/build/kvtr}")
PEER=${PEER:-goattracker}
PEER_SONG=${PEER_SONG:-/usr/share/doc/goattracker/examples/dojo.sng}
IDLE_SECONDS=${IDLE_SECONDS:-20}
PLAY_SECONDS=${PLAY_SECONDS:-20}
SETTLE_SECONDS=${SETTLE_SECONDS:-2}

missing=()
for tool in xdotool Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || missing+=("$tool (package $([ "$tool" = Xvfb ] && echo xvfb || ([ "$tool" = xdpyinfo ] && echo x11-utils) || echo xdotool))")
done
[ -x "$KVTR" ] || missing+=("the tracker at $KVTR (build it: scripts/run)")
command -v "$PEER" >/dev/null || missing+=("$PEER (package goattracker)")
[ -f "$PEER_SONG" ] || missing+=("the peer's song $PEER_SONG (package goattracker)")
if [ ${#missing[@]} -gt 0 ]; then
  printf 'missing: %s\n' "${missing[@]}" >&2
  exit 1
fi

WORK=$(mktemp -d)
cleanup() {
  bench_cleanup
  rm -rf "$WORK"
}
trap cleanup EXIT
bench_private_display
bench_private_home
SOUND_CARD=1
ls /dev/snd/pcm* >/dev/null 2>&1 || SOUND_CARD=0

# One line of figures per program: mapped ms, idle %, playing %, peak MiB.
measure() {
  local name=$1 dir=$2 typed=$3
  shift 3
  bench_launch "$name" "$dir" "$@"
  local mapped=$APP_MAPPED_MS idle playing
  sleep "$SETTLE_SECONDS"
  idle=$(bench_cpu_percent "$IDLE_SECONDS")
  if [ -n "$typed" ]; then $typed; fi
  bench_key F1
  sleep "$SETTLE_SECONDS"
  playing=$(bench_cpu_percent "$PLAY_SECONDS")
  echo "$mapped $idle $playing $(bench_peak_rss_mib)"
  bench_stop
}

# Editing, 32 notes down each voice (the cursor wraps), Tab to the next
# voice, back to Standby. One key per 60 ms: the tracker reads one typed
# character per update.
type_kvtr_pattern() {
  local notes=(q w e r t u i o p 2 3 5 6 7 9 0) keys=(space) v i
  for v in 1 2 3 4; do
    for i in $(seq 0 31); do keys+=("${notes[$(( (i + v) % 16 ))]}"); done
    keys+=(Tab)
  done
  keys+=(space)
  bench_key "${keys[@]}"
  sleep 1
}

[ "$SOUND_CARD" = 1 ] || export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
read -r K_MAP K_IDLE K_PLAY K_RSS < <(measure "KVTR Tracker" "$(dirname "$KVTR")" \
  type_kvtr_pattern "$KVTR")

# GoatTracker writes its settings under $HOME: give it an empty one.
mkdir -p "$WORK/home"
cp "$PEER_SONG" "$WORK/"
PEER_ENV=(env HOME="$WORK/home")
[ "$SOUND_CARD" = 1 ] || PEER_ENV+=(SDL_AUDIODRIVER=dummy)
read -r G_MAP G_IDLE G_PLAY G_RSS < <(measure "GoatTracker" "$WORK" "" \
  "${PEER_ENV[@]}" "$PEER" "$(basename "$PEER_SONG")")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "display $DISPLAY, $IDLE_SECONDS s idle and $PLAY_SECONDS s playing windows"
echo "| | KVTR | GoatTracker | ratio |"
echo "|---|---|---|---|"
echo "| idle CPU | $K_IDLE % | $G_IDLE % | $(ratio "$K_IDLE" "$G_IDLE") |"
echo "| CPU while playing | $K_PLAY % | $G_PLAY % | $(ratio "$K_PLAY" "$G_PLAY") |"
echo "| peak RSS | $K_RSS MiB | $G_RSS MiB | $(ratio "$K_RSS" "$G_RSS") |"
echo "| exec → window mapped | $K_MAP ms | $G_MAP ms | $(ratio "$K_MAP" "$G_MAP") |"
