# Shared by scripts/run, scripts/test and scripts/package: installs missing
# Debian packages, configures and builds, and starts a private Xvfb when there
# is no display. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

PACKAGES=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libglfw3-dev libopenal-dev libstb-dev libx11-dev libsndfile1-dev
          xvfb xauth xdotool x11-utils zenity imagemagick sox libsox-fmt-all clang clang-format
          dpkg-dev desktop-file-utils)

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

# build_tracker ON|OFF: configure (Release) and build into build/. Warnings
# are errors when KVTR_WERROR=ON (scripts/test sets it under CI).
build_tracker() {
  local tests=$1
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKVTR_TESTS="$tests" \
        -DKVTR_WERROR="${KVTR_WERROR:-OFF}" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

XVFB_PID=""
# Starts Xvfb on a free display number and exports DISPLAY.
start_private_display() {
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null; XVFB_PID=""
  done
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
