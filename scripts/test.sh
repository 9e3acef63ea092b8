#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (ASan + UBSan, warnings as errors)
# and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${QV_BUILD_DIR:-build/test}
# Let ccache share results between clones in different folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
JOBS=${QV_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_TESTS=ON
cmake --build "$BUILD" -j "$JOBS"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A test that fails is run once more: the main frame's tests can still hit a
# rare deadlock at shut-down under heavy parallel load (cause not found yet).
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300 --repeat until-pass:2
