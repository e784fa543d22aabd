# Shared by the scripts: where things are, the Debian packages each task
# needs, the build, and a Wine prefix of the project's own.
# shellcheck shell=bash
RAVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${RAVEL_BUILD_DIR:-$RAVEL_ROOT/build}

# python3: configure looks for it (the policy templates' test reads them with it).
BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools nlohmann-json3-dev googletest python3)
WINE_PACKAGES=(wine wine64 xvfb xdotool x11-utils fonts-wqy-microhei imagemagick)
# wixl builds the Windows Installer package (scripts/package, and the
# package test that scripts/test runs).
PACKAGE_PACKAGES=(wixl)

# Installs whichever of the named Debian packages are missing; silent when
# all are there.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root, or install them)" >&2
    return 1
  fi
  echo "installing ${missing[*]} ..." >&2
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Configures (once) and builds; extra arguments go to the configure step.
build_project() {
  ensure_packages "${BUILD_PACKAGES[@]}"
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$RAVEL_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$RAVEL_ROOT/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)" -- --no-print-directory
}

# Points Wine at a prefix of our own (created on first use, with the
# Chinese font replacements) and keeps one wineserver alive for it, which
# makes each later start take a fraction of a second.
use_wine_prefix() {
  ensure_packages "${WINE_PACKAGES[@]}"
  export WINEPREFIX=$1
  export WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=${WINEDEBUG:--all}
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating Wine prefix $WINEPREFIX ..." >&2
    mkdir -p "$WINEPREFIX"
    wineboot -i >"$WINEPREFIX.log" 2>&1
    wine regedit "$RAVEL_ROOT/scripts/lib/fonts.reg" >>"$WINEPREFIX.log" 2>&1
    wineserver -w
  fi
  # A server left from an earlier run may hold a display that is gone; start
  # afresh so windows open on this run's display.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 </dev/null || true  # fails when one already runs
  # Wine's own services start with the first program of a session and
  # inherit its output; start them here, on /dev/null, so that no test's
  # output pipe is held open after the test has ended.
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
}

# Starts a virtual display unless one is given in RAVEL_DISPLAY. Installs
# Xvfb first; a server that exits at once is a failure at once, not after
# a wait.
start_xvfb() {
  if [ -n "${RAVEL_DISPLAY:-}" ]; then
    export DISPLAY=$RAVEL_DISPLAY
    return
  fi
  ensure_packages xvfb
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "could not start Xvfb: the Xvfb command is missing (package xvfb)" >&2
    return 1
  fi
  local n log
  log=$(mktemp)
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1400x1000x24 -nolisten tcp >"$log" 2>&1 </dev/null &
    XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        rm -f "$log"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    # A display number taken by a server we cannot see is worth another
    # try; any other failure will not mend itself.
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      kill "$XVFB_PID" 2>/dev/null || true
      break
    fi
    grep -q 'already active\|Server is already' "$log" || break
  done
  echo "could not start Xvfb on $DISPLAY:" >&2
  sed 's/^/  /' "$log" >&2
  rm -f "$log"
  unset XVFB_PID
  return 1
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" >/dev/null 2>&1 || true
}
