#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (warnings as errors)
# and, with QV_FUZZ_SECONDS set, runs each target that long on a copy of its
# regression corpus; a crash stops the run and leaves its input in
# build/fuzz/crashes/<target>/.
#
# clang warns where GCC does not (a comparison operator C++20 finds twice
# through its reversed form, a private field nothing uses), so this build is
# what keeps the tree clean for it: run it after touching shared headers.
#
#   scripts/fuzz-build.sh                      build only
#   QV_FUZZ_SECONDS=60 scripts/fuzz-build.sh   build, then fuzz each target 60 s
#   QV_FUZZ_TARGETS="gif_reader bmp_reader" QV_FUZZ_SECONDS=60 scripts/fuzz-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${QV_FUZZ_BUILD_DIR:-build/fuzz}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
JOBS=${QV_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DQV_FUZZ=ON -DQV_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS"

SECONDS_EACH=${QV_FUZZ_SECONDS:-0}
if [ "$SECONDS_EACH" = 0 ]; then exit 0; fi
targets=${QV_FUZZ_TARGETS:-$(ls fuzz | grep -v -e replay -e common -e CMakeLists.txt)}
for t in $targets; do
  exe="$BUILD/fuzz/$t/$t"
  [ -x "$exe" ] || { echo "fuzz: no target $t" >&2; exit 1; }
  work="$BUILD/corpus/$t"
  crashes="$BUILD/crashes/$t"
  mkdir -p "$work" "$crashes"
  cp -n fuzz/$t/corpus/* "$work"/ 2>/dev/null || true
  echo "fuzz: $t for ${SECONDS_EACH}s"
  "$exe" -max_total_time="$SECONDS_EACH" -artifact_prefix="$crashes/" -print_final_stats=1 "$work" \
    > "$BUILD/$t.log" 2>&1 || { echo "fuzz: $t failed, see $BUILD/$t.log and $crashes" >&2; exit 1; }
done
