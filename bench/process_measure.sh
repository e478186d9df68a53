# Shared by the benchmarks that start a program with a window and measure
# it from outside (source it; it defines functions only):
#   bench_private_display        starts a private Xvfb, exports DISPLAY
#   bench_launch NAME DIR CMD... starts CMD in DIR, waits for its window
#                                (by process, else by the window name NAME);
#                                sets APP_PID, APP_WID, APP_MAPPED_MS; what
#                                CMD prints goes to output.log in the private
#                                home, and its end is shown if CMD ends first
#   bench_cpu_percent SECONDS    CPU of the whole process (all threads) over
#                                a window of SECONDS, in % of one core: the
#                                scheduler's run time of each thread, to the
#                                nanosecond (the tick counts of /proc/PID/stat
#                                where the kernel keeps none)
#   bench_peak_rss_mib           its peak resident memory (VmHWM)
#   bench_private_home           a temporary home for the program (HOME, the
#                                XDG folders, KVTR_SONGS): no run leaves songs,
#                                recovery files or settings in a real home, and
#                                none meets what an earlier run left (call it
#                                again before each launch: a tracker ended
#                                with unsaved changes leaves a recovery file,
#                                which the next one offers in a dialog)
#   bench_key KEY                presses KEY on its window
#   bench_stop                   ends it
#   bench_cleanup                ends it and the private Xvfb (trap it on EXIT)

BENCH_XVFB_PID=""
BENCH_HOME=""
APP_PID=""
APP_WID=""
APP_MAPPED_MS=""

bench_now_ns() { date +%s%N; }

bench_private_display() {
  local n
  for n in $(seq 140 180); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    BENCH_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    kill "$BENCH_XVFB_PID" 2>/dev/null || true
    BENCH_XVFB_PID=""
  done
  echo "could not start Xvfb" >&2
  return 1
}

bench_launch() {
  local name=$1 dir=$2
  shift 2
  local start deadline
  # What it prints goes to its private home, to be shown if it ends early.
  local log=/dev/null
  if [ -n "$BENCH_HOME" ]; then log="$BENCH_HOME/output.log"; fi
  start=$(bench_now_ns)
  (cd "$dir" && exec "$@" >"$log" 2>&1 </dev/null) &
  APP_PID=$!
  APP_WID=""
  deadline=$((start + 20000000000))
  while [ "$(bench_now_ns)" -lt "$deadline" ]; do
    APP_WID=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1) ||
      APP_WID=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    if [ -n "$APP_WID" ]; then
      APP_MAPPED_MS=$(( ($(bench_now_ns) - start) / 1000000 ))
      return 0
    fi
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      local status=0
      wait "$APP_PID" || status=$?
      echo "$name ended before showing its window (exit status $status)" >&2
      if [ "$log" != /dev/null ]; then tail -n 20 "$log" | sed 's/^/  | /' >&2; fi
      return 1
    fi
    # Not a busy loop: every look is a new client of the X server, which
    # the program starting up shares.
    sleep 0.01
  done
  echo "$name showed no window within 20 s" >&2
  return 1
}

bench_private_home() {
  if [ -n "$BENCH_HOME" ]; then rm -rf "$BENCH_HOME"; fi
  BENCH_HOME=$(mktemp -d "${TMPDIR:-/tmp}/kvtr-bench-home.XXXXXX")
  export HOME="$BENCH_HOME" XDG_DATA_HOME="$BENCH_HOME/.local/share"
  export XDG_STATE_HOME="$BENCH_HOME/.local/state" XDG_CONFIG_HOME="$BENCH_HOME/.config"
  export KVTR_SONGS="$BENCH_HOME/songs"
}

# CPU time used so far in seconds. Tick counts are sampled at the timer
# tick, which a program that wakes at a steady rate of its own can beat
# against; run times are exact. A thread that ends inside the window takes
# its run time with it, which the tracker's and GoatTracker's threads while
# idle or playing do not.
bench_cpu_seconds() {
  if [ -r "/proc/$APP_PID/schedstat" ]; then
    cat /proc/"$APP_PID"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.6f", s / 1e9 }'
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.6f", ($14 + $15) / hz }' "/proc/$APP_PID/stat"
  fi
}

bench_cpu_percent() {
  local seconds=$1 t0 t1 c0 c1
  t0=$(bench_now_ns); c0=$(bench_cpu_seconds)
  sleep "$seconds"
  t1=$(bench_now_ns); c1=$(bench_cpu_seconds)
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", 100 * (c1 - c0) / ((t1 - t0) / 1e9) }'
}

bench_peak_rss_mib() {
  awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$APP_PID/status"
}

bench_key() {
  local focused=""
  for _ in $(seq 1 20); do
    xdotool windowfocus --sync "$APP_WID" >/dev/null 2>&1 || true
    focused=$(xdotool getwindowfocus 2>/dev/null || true)
    [ "$focused" = "$APP_WID" ] && break
    sleep 0.1
  done
  [ "$focused" = "$APP_WID" ] || echo "bench_key: window $APP_WID has no focus ($focused)" >&2
  xdotool key --delay 60 "$@"
}

bench_stop() {
  if [ -n "$APP_PID" ]; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  APP_PID=""
}

bench_cleanup() {
  bench_stop
  if [ -n "$BENCH_XVFB_PID" ]; then
    kill "$BENCH_XVFB_PID" 2>/dev/null || true
    wait "$BENCH_XVFB_PID" 2>/dev/null || true
  fi
  if [ -n "$BENCH_HOME" ]; then rm -rf "$BENCH_HOME"; fi
  BENCH_HOME=""
}
