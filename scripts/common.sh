# Shared by scripts/run, scripts/test and scripts/package: installs missing
# Debian packages, configures and builds, and starts a private Xvfb when there
# is no display. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
BUILD_SANITIZED="$ROOT/build-asan"
BUILD_THREAD_SANITIZED="$ROOT/build-tsan"

PACKAGES=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libglfw3-dev libopenal-dev libstb-dev libx11-dev libsndfile1-dev
          librtmidi-dev jackd2
          libspeechd-dev libglib2.0-dev speech-dispatcher espeak-ng speech-dispatcher-espeak-ng
          xvfb xauth xdotool x11-utils x11-xkb-utils libxtst-dev zenity imagemagick sox
          libsox-fmt-all clang clang-format dpkg-dev desktop-file-utils
          libebur128-dev libflac-dev libogg-dev libvorbis-dev
          pulseaudio pulseaudio-utils libpulse-dev
          file
          xdg-utils shared-mime-info libfile-mimeinfo-perl)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The scripts' builds compile each folder's files in batches of 16, one
# compiler run a batch (CMake's unity build): the headers are read once a
# batch, which roughly halves a build from scratch on a fresh machine. Two
# files of one folder may therefore not define the same name in their
# anonymous namespaces; the end-to-end folder is built file by file.
UNITY_BUILD=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)

# build_tracker ON|OFF: configure (Release) and build into build/. Warnings
# are errors when KVTR_WERROR=ON (scripts/test sets it under CI).
build_tracker() {
  local tests=$1
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKVTR_TESTS="$tests" "${UNITY_BUILD[@]}" \
        -DKVTR_WERROR="${KVTR_WERROR:-OFF}" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

# build_sanitized: the program and its unit and end-to-end tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/, with its
# own data folder. The fuzzers carry these sanitizers already and the
# benchmarks measure nothing useful here, so neither is built. Line tables
# (-g1) are all the reports' stack traces need; full debug information
# would double what the compiler and linker write.
build_sanitized() {
  cmake -S "$ROOT" -B "$BUILD_SANITIZED" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVTR_TESTS=ON \
        "${UNITY_BUILD[@]}" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DKVTR_SANITIZE=ON -DKVTR_FUZZERS=OFF -DKVTR_BENCHMARKS=OFF \
        -DKVTR_WERROR="${KVTR_WERROR:-OFF}" >/dev/null
  cmake --build "$BUILD_SANITIZED" -j"$(nproc)"
}

# run_thread_sanitized_tests: the tests that run the live engine and the
# audio thread beside other threads (render/live_thread), built alone with
# ThreadSanitizer into build-tsan/ and run once; any report fails them.
run_thread_sanitized_tests() {
  cmake -S "$ROOT" -B "$BUILD_THREAD_SANITIZED" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "${UNITY_BUILD[@]}" \
        -DKVTR_TESTS=ON -DKVTR_FUZZERS=OFF -DKVTR_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
        -DKVTR_WERROR="${KVTR_WERROR:-OFF}" >/dev/null
  cmake --build "$BUILD_THREAD_SANITIZED" --target live_thread_tests -j"$(nproc)"
  TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
    "$BUILD_THREAD_SANITIZED/render/live_thread_tests"
}

# run_sanitized_tests [ctest options]: runs the sanitized tests. Every report
# (from a test or from a program a test started) is written to
# build-asan/sanitizer-reports/; any report there fails the run.
run_sanitized_tests() {
  local reports="$BUILD_SANITIZED/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  local status=0
  sanitized_ctest "$reports" "$@" || status=1
  if [ $status != 0 ] && retry_after_tracer_crashes "$reports"; then
    status=0
  fi
  if compgen -G "$reports/report.*" >/dev/null; then
    echo "Sanitizer reports:" >&2
    for f in "$reports"/report.*; do
      echo "=== $f" >&2
      cat "$f" >&2
    done
    status=1
  fi
  return $status
}

# retry_after_tracer_crashes REPORTS: LeakSanitizer stops every thread with a
# ptrace tracer at exit, and that tracer now and then fails: it dies of a
# segmentation fault ("Tracer caught signal 11"), or cannot attach to a thread
# that is just ending (a driver's worker thread), and the runtime ends the
# process with "LeakSanitizer has encountered a fatal error" and the hint
# that it "does not work under ptrace". That is a fault of the sanitizer's
# tracer that says nothing of the program, and one that a second run does not
# repeat. When every report of the run is such a fatal error (and no leak,
# memory error or undefined behaviour was reported) and no more tests failed
# than there are such reports, the failed tests run once more; the fatal
# errors are shown and kept aside. Succeeds only when that second run passes
# with no report.
retry_after_tracer_crashes() {
  local reports=$1 f crashes=0 failed
  compgen -G "$reports/report.*" >/dev/null || return 1
  for f in "$reports"/report.*; do
    grep -q "LeakSanitizer has encountered a fatal error" "$f" || return 1
    grep -q -e "ERROR: LeakSanitizer: detected" -e "ERROR: AddressSanitizer" \
            -e "runtime error:" "$f" && return 1
    crashes=$((crashes + 1))
  done
  failed=$(wc -l <"$BUILD_SANITIZED/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || echo 0)
  [ "$failed" -gt 0 ] && [ "$failed" -le "$crashes" ] || return 1
  echo "LeakSanitizer's tracer failed $crashes time(s) (not a finding); the $failed failed test(s) run once more:" >&2
  mkdir -p "$reports/tracer-crashes"
  for f in "$reports"/report.*; do
    cat "$f" >&2
    mv "$f" "$reports/tracer-crashes/"
  done
  sanitized_ctest "$reports" --rerun-failed
}

# sanitized_ctest REPORTS [ctest options]: ctest in the sanitized build, with
# every sanitizer report written to REPORTS/report.<pid>.
sanitized_ctest() {
  local reports=$1
  shift
  local common="halt_on_error=1:print_stacktrace=1:log_path=$reports/report"
  (
    cd "$BUILD_SANITIZED"
    export ASAN_OPTIONS="$common:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
    export UBSAN_OPTIONS="$common"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
    if command -v llvm-symbolizer >/dev/null; then
      ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
      export ASAN_SYMBOLIZER_PATH
    fi
    ctest --output-on-failure -j"$(test_jobs)" "$@"
  )
}

# test_jobs: how many tests ctest runs side by side: one per core, at most
# two (tests that need the display or exact timing are kept apart by their
# ctest properties). KVTR_TEST_JOBS overrides it.
test_jobs() {
  local n=${KVTR_TEST_JOBS:-$(nproc)}
  [ "$n" -gt 2 ] && [ -z "${KVTR_TEST_JOBS:-}" ] && n=2
  echo "$n"
}

XVFB_PID=""
# Starts Xvfb on a free display number and exports DISPLAY. Xvfb picks the
# number itself and writes it to fd 3 once it listens (-displayfd): a number
# chosen here from the lock files could be answered by another server whose
# lock file this /tmp does not show (the host's, from a chroot), one that
# would go away in the middle of the run.
start_private_display() {
  local number_file n
  number_file=$(mktemp "${TMPDIR:-/tmp}/kvtr-xvfb.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    n=$(head -n 1 "$number_file")
    if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$n"
      rm -f "$number_file"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  rm -f "$number_file"
  echo "Could not start Xvfb" >&2
  return 1
}

stop_private_display() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  fi
}
