#!/usr/bin/env bash
# Builds every benchmark (the test command does not) into build/bench/.
# Run one by hand to print its figures beside its reference.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/bootstrap.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DQX_PCH=OFF -DQX_UNITY=ON \
  -DQX_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)" --target benchmarks
ls "$build"/bench/bench_*
