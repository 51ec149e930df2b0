#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak: builds the driver and runs 1,000 cloud operations and 200 local-tool runs in one process
# against the fake platform; fails when memory after warm-up grows by 5 % or more, a descriptor
# stays open, or a file is left behind.
#
#   bench/soak/run.sh [cloud operations] [tool runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -j"${JOBS:-2}" --target qm_soak
QT_QPA_PLATFORM=offscreen "$build/tests/proof/qm_soak" "${1:-1000}" "${2:-200}"
