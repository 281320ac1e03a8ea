#!/usr/bin/env bash
# Sets up this machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/bootstrap.sh"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The login and session tests under AddressSanitizer and UBSan first: a
# hundred login/logout cycles must leave no leak or stray access behind.
asan="${QX_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON -DQX_BUILD_BENCH=OFF
cmake --build "$asan" -j "$jobs" --target engine_login_tests engine_protocol_tests
ASAN_OPTIONS=detect_leaks=1 "$asan/tests/engine_login_tests" --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1 "$asan/tests/engine_protocol_tests" --gtest_brief=1
# Then everything.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
