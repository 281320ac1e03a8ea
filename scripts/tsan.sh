#!/usr/bin/env bash
# The engine's threaded test programs under ThreadSanitizer, in a build folder
# of their own. Prints each program's count of reports; fails on any.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_TSAN_BUILD_DIR:-$root/build-tsan}"
export CCACHE_BASEDIR="$root"
# Every engine test program: races in code reached through any of them count.
programs=()
for d in "$root"/tests/engine/*/; do
  programs+=("engine_$(basename "$d")_tests")
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TSAN=ON -DQX_BUILD_BENCH=OFF >/dev/null
# QX_TSAN_JOBS: fewer compile jobs on a shared machine.
cmake --build "$build" -j "${QX_TSAN_JOBS:-$(nproc)}" --target "${programs[@]}"
# The tests start processes: a forked child must not stop on the parent's threads.
export TSAN_OPTIONS="die_after_fork=0 halt_on_error=0 exitcode=66 suppressions=$root/scripts/tsan-suppressions.txt"
export QT_QPA_PLATFORM=offscreen
failed=0
for p in "${programs[@]}"; do
  log="$build/$p.tsan.log"
  rc=0
  "$build/tests/$p" --gtest_brief=1 >"$log" 2>&1 || rc=$?
  echo "$p: exit $rc, $(grep -c 'WARNING: ThreadSanitizer' "$log" || true) reports (log: $log)"
  [ "$rc" -eq 0 ] || failed=1
done
exit "$failed"
