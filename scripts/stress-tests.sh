#!/usr/bin/env bash
# Runs the whole test suite at twice the cores, three times in a row, and
# fails on the first round that is not all green: a test that fails by chance
# shows up here rather than in CI. Builds first, as scripts/test.sh's second
# stage does (set QX_BUILD_DIR to reuse a build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
rounds="${QX_STRESS_ROUNDS:-3}"
jobs="$(( $(nproc) * 2 ))"
export QT_QPA_PLATFORM=offscreen
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DQX_PCH=OFF -DQX_UNITY=ON
cmake --build "$build" -j "$(nproc)"
for round in $(seq 1 "$rounds"); do
  echo "stress: round $round of $rounds, ctest -j $jobs"
  if ! ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 \
       >"$build/stress-round-$round.log" 2>&1; then
    grep -E '^\s*[0-9]+ - |tests passed' "$build/stress-round-$round.log" || true
    echo "stress: round $round failed (log: $build/stress-round-$round.log)"
    exit 1
  fi
  grep -E 'tests passed' "$build/stress-round-$round.log"
done
echo "stress: $rounds rounds green"
