#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1); further
# arguments are CMake options for a new build folder. MARKING_WERROR=ON in
# the environment (CI sets it) makes every warning an error;
# MARKING_TARGETS="a b" builds only those targets (the demo builds the two
# programs, not the tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
if [ -n "${MARKING_WERROR:-}" ]; then
  cmake -S . -B "$dir" -DMARKING_WERROR="$MARKING_WERROR" >/dev/null
fi
targets=()
if [ -n "${MARKING_TARGETS:-}" ]; then
  read -ra names <<<"$MARKING_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
