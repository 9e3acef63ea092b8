#!/usr/bin/env bash
# Builds the viewer and its sample installation, copies the installation to a
# working prefix on first use (later runs refresh its programs and keep the
# reader's registry and files; the build's own copy is never written), and
# starts the viewer on it: in a real X11 window when a display is there,
# headless otherwise.
#
# Variables:
#   QV_BUILD_DIR   build folder (build/release)
#   QV_JOBS        parallel compile jobs (all the processors)
#   QV_PRESENTER   x11 or headless (x11 when DISPLAY is set, else headless)
#   QV_RUN_PREFIX  the working prefix (<build folder>/run-prefix)
#   QV_SKIP_BUILD  1: start what the build folder holds, without building
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QV_BUILD_DIR:-build/release}
JOBS=${QV_JOBS:-$(nproc)}
if [ "${QV_SKIP_BUILD:-0}" != 1 ]; then
  scripts/setup.sh
  mkdir -p "$BUILD"
  LOG="$BUILD/run-build.log"
  echo "Building the viewer and its sample installation in $BUILD (log: $LOG)..."
  # GCC 12's optimiser reports false warnings in this configuration: they go
  # to the log, not to the screen.
  if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=OFF -DQV_WERROR=OFF \
           -DQV_TESTS=OFF && cmake --build "$BUILD" -j "$JOBS" --target qv_sample; } > "$LOG" 2>&1; then
    tail -n 40 "$LOG"
    echo "The build failed: see $LOG" >&2
    exit 1
  fi
fi
SAMPLE="$BUILD/sample"
PROGRAM_DIR="drive_c/Program Files/Dalvigne Multimédia/Vorna2/bin"
if [ ! -x "$SAMPLE/$PROGRAM_DIR/QVExplorerVorna2" ]; then
  echo "No viewer in $SAMPLE: build the target qv_sample of $BUILD first." >&2
  exit 1
fi
PREFIX=${QV_RUN_PREFIX:-$BUILD/run-prefix}
if [ ! -f "$PREFIX/registry.reg" ]; then
  echo "Copying the sample installation to $PREFIX"
  mkdir -p "$PREFIX"
  cp -a "$SAMPLE/." "$PREFIX/"
else
  # Newer programs and components of the build; the reader's newer files stay.
  (cd "$SAMPLE" && find . -type f -print0) | while IFS= read -r -d '' f; do
    if [ ! -e "$PREFIX/$f" ] || { [ "$SAMPLE/$f" -nt "$PREFIX/$f" ] && [ ! "$SAMPLE/$f" -ef "$PREFIX/$f" ]; }; then
      mkdir -p "$(dirname "$PREFIX/$f")"
      cp -a "$SAMPLE/$f" "$PREFIX/$f"
    fi
  done
fi
PRESENTER=${QV_PRESENTER:-}
if [ -z "$PRESENTER" ]; then
  if [ -n "${DISPLAY:-}" ]; then PRESENTER=x11; else PRESENTER=headless; fi
fi
if [ "$PRESENTER" = headless ]; then
  echo "No X display (DISPLAY is not set): the viewer runs headless, with no window to see."
  echo "Stop it with Ctrl+C, or set DISPLAY (or QV_PRESENTER=x11) to see it."
fi
export QV_PREFIX="$PREFIX"
export QV_PRESENTER="$PRESENTER"
exec "$PREFIX/$PROGRAM_DIR/QVExplorerVorna2" "$@"
