#!/usr/bin/env bash
# Sets up this machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/bootstrap.sh"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
# The login and session tests again under AddressSanitizer and UBSan: a
# hundred login/logout cycles must leave no leak or stray access behind.
asan="${QX_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON
cmake --build "$asan" -j "$jobs" --target engine_login_tests engine_protocol_tests
ASAN_OPTIONS=detect_leaks=1 "$asan/tests/engine_login_tests"
ASAN_OPTIONS=detect_leaks=1 "$asan/tests/engine_protocol_tests"
