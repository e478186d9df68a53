#!/usr/bin/env bash
# Speed and memory of `kvtr render`: writes a 4-voice song (16 positions of
# 32 rows at 4 ticks, about 40 s a pass), renders it on one core (taskset)
# for about 1 and about 10 minutes of audio, and prints for each
#   - the render speed as a multiple of real time, per second of CPU time
#     (user + system) and per second of wall time (which a busy machine
#     lowers),
#   - the peak resident memory of the process (it must not grow with length),
# and the speed of the --stems render (five files), then the ten minutes
# once in every sound setting (--sound). Needs no display or sound card. Usage: bench/render_speed.sh [path/to/kvtr]
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
KVTR=$(realpath "${1:-$ROOT/build/kvtr}")
[ -x "$KVTR" ] || { echo "no kvtr at $KVTR: build it first (scripts/run)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "missing: taskset" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The song file: "VTR1", length 16, speed 4, one stored pattern per position,
# the sixteen columns, the order list, the instrument table, descriptions.
python3 - "$WORK/bench.dat" <<'PY'
import sys
P = 16
keys = "ysxdcvgbhnjmq2w3er5t6z7ui9o0p"
notes, vols, insts, octs = [[], [], [], []], [[], [], [], []], [[], [], [], []], [[], [], [], []]
for v in range(4):
    for p in range(P):
        for r in range(32):
            on = (r + v) % (2 + v) == 0
            notes[v].append(keys[(p * 3 + r * (v + 2)) % 24] if on else ".")
            vols[v].append("8" if on else "0")
            insts[v].append(str(v + 1) if on else "0")
            octs[v].append(str(1 + (v % 3)) if on else "0")
text = "VTR1" + chr(P) + chr(4) + chr(P)
for cols in (notes, vols, insts, octs):
    for v in range(4):
        text += "".join(cols[v])
text += "".join(chr(p) for p in range(P)) + "\0" * (256 - P)
table = [0] * 249
for i, (wav, pwm, env, spd, a1, a2) in enumerate([(1, 9, 6, 0, 0, 0), (3, 4, 3, 2, 4, 7),
                                                   (4, 0, 12, 0, 0, 0), (7, 0, 2, 0, 0, 0)], 1):
    table[i * 8:(i + 1) * 8] = [wav, pwm, 0, 15, env, spd, a1, a2]
text += "".join(chr(x) for x in table) + " " * (31 * 21)
open(sys.argv[1], "w", encoding="utf-8").write(text)
PY

PASS_SECONDS=$(python3 -c "print(16 * 32 * 4 / 51)")
run() {  # name loops [extra options]
  local name=$1 loops=$2; shift 2
  /usr/bin/time -f "%M %U %S %e" -o "$WORK/usage" taskset -c 0 "$KVTR" render "$WORK/bench.dat" \
    -o "$WORK/$name.wav" --loops "$loops" "$@"
  python3 - "$name" "$loops" "$PASS_SECONDS" $(cat "$WORK/usage") <<'PY'
import sys
name, loops, pass_s, rss, user, system, wall = sys.argv[1:]
audio = int(loops) * float(pass_s)
cpu = float(user) + float(system)
print(f"{name:>12}: {audio / 60:5.1f} min of audio, {cpu:5.2f} s CPU = {audio / cpu:5.0f} x real time"
      f" ({float(wall):5.2f} s wall = {audio / float(wall):5.0f} x), peak memory {int(rss) / 1024:.1f} MiB")
PY
}
run one-minute 2
run ten-minutes 15
run stems-5files 2 --stems
for sound in clean chip classic; do
  run "$sound" 15 --sound "$sound"
done
