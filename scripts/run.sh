#!/usr/bin/env bash
# Installs what is needed, builds the release configuration and the sample installation,
# then starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${QV_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=OFF -DQV_WERROR=OFF -DQV_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"
if [ -x "$BUILD/shell/QVExplorerVorna2" ]; then
  exec "$BUILD/shell/QVExplorerVorna2" "$@"
fi
echo "The viewer's start-up is not built yet: the libraries of the platform layer and of the"
echo "system were built in $BUILD. Run scripts/test.sh to exercise them."
