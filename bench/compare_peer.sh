#!/usr/bin/env bash
# The tracker against a lean peer, GoatTracker, measured one after the other
# on the same private Xvfb in the same way as bench/startup_idle.sh: time from
# exec to the window being mapped, CPU of the whole process while idle over
# IDLE_SECONDS (20) and while playing over PLAY_SECONDS (20), and peak RSS.
# The two take turns for ROUNDS (3) rounds, so that a busy spell of a shared
# machine falls on both alike; each round's figures are printed, then a table
# of the medians with the ratios KVTR / GoatTracker.
#
# KVTR plays a pattern typed in through its window (a note on every row of
# all four voices, so rows scroll all the time); GoatTracker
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
ROUNDS=${ROUNDS:-3}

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
SOUND_CARD=1
ls /dev/snd/pcm* >/dev/null 2>&1 || SOUND_CARD=0

# Measures one program and appends its figures (mapped ms, idle %,
# playing %, peak MiB) to the array named by the first argument.
measure() {
  local -n figures=$1
  local name=$2 dir=$3 typed=$4
  shift 4
  # Now and then a program on the private Xvfb ends at its start with
  # status 1 and no word (both programs, about one launch in fifteen while
  # xdotool looks for the window; none in 25 launches without it): a
  # launch is tried three times.
  local tries=0
  while :; do
    bench_private_home
    bench_launch "$name" "$dir" "$@" && break
    bench_stop
    tries=$((tries + 1))
    if [ "$tries" -ge 3 ]; then
      echo "$name: could not be measured" >&2
      exit 1
    fi
    echo "$name: launching again" >&2
  done
  local mapped=$APP_MAPPED_MS idle playing peak
  sleep "$SETTLE_SECONDS"
  idle=$(bench_cpu_percent "$IDLE_SECONDS")
  if [ -n "$typed" ]; then $typed; fi
  bench_key F1
  sleep "$SETTLE_SECONDS"
  playing=$(bench_cpu_percent "$PLAY_SECONDS")
  peak=$(bench_peak_rss_mib)
  if ! kill -0 "$APP_PID" 2>/dev/null || [ -z "$idle" ] || [ -z "$playing" ] || [ -z "$peak" ]; then
    echo "$name ended while it was measured" >&2
    exit 1
  fi
  bench_stop
  figures+=("$mapped $idle $playing $peak")
}

# Median of the given numbers.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Field i (1..4) of every round in the array named by the first argument.
column() {
  local -n rows=$1
  local row
  for row in "${rows[@]}"; do echo "$row" | awk -v i="$2" '{ print $i }'; done
}

# Editing, 32 notes down each voice (the cursor wraps), Tab to the next
# voice, back to Standby, at one key per 60 ms.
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
# GoatTracker writes its settings under $HOME: the private one.
cp "$PEER_SONG" "$WORK/"
PEER_ENV=(env)
[ "$SOUND_CARD" = 1 ] || PEER_ENV+=(SDL_AUDIODRIVER=dummy)

KVTR_ROUNDS=()
PEER_ROUNDS=()
echo "display $DISPLAY, $IDLE_SECONDS s idle and $PLAY_SECONDS s playing windows, $ROUNDS rounds"
echo "round: mapped ms, idle %, playing %, peak MiB"
for round in $(seq 1 "$ROUNDS"); do
  measure KVTR_ROUNDS "KVTR Tracker" "$(dirname "$KVTR")" type_kvtr_pattern "$KVTR"
  measure PEER_ROUNDS "GoatTracker" "$WORK" "" "${PEER_ENV[@]}" "$PEER" "$(basename "$PEER_SONG")"
  echo "$round KVTR: ${KVTR_ROUNDS[-1]}   GoatTracker: ${PEER_ROUNDS[-1]}"
done

read -r K_MAP K_IDLE K_PLAY K_RSS < <(for i in 1 2 3 4; do median $(column KVTR_ROUNDS $i); done | xargs)
read -r G_MAP G_IDLE G_PLAY G_RSS < <(for i in 1 2 3 4; do median $(column PEER_ROUNDS $i); done | xargs)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "| median of $ROUNDS | KVTR | GoatTracker | ratio |"
echo "|---|---|---|---|"
echo "| idle CPU | $K_IDLE % | $G_IDLE % | $(ratio "$K_IDLE" "$G_IDLE") |"
echo "| CPU while playing | $K_PLAY % | $G_PLAY % | $(ratio "$K_PLAY" "$G_PLAY") |"
echo "| peak RSS | $K_RSS MiB | $G_RSS MiB | $(ratio "$K_RSS" "$G_RSS") |"
echo "| exec → window mapped | $K_MAP ms | $G_MAP ms | $(ratio "$K_MAP" "$G_MAP") |"
