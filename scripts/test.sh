#!/usr/bin/env bash
# Sets up this machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/bootstrap.sh"
jobs="$(nproc)"
# A full disk makes the compiler fail without a word: say what there is, and
# say it again when a stage fails.
space() { df -h "$root" "${TMPDIR:-/tmp}" | sed 's/^/disk: /'; }
space
trap 'echo "stage failed"; space' ERR
export QT_QPA_PLATFORM=offscreen
# Paths in the cache are taken relative to the source root, so a build of
# another clone of the tree hits what this one compiled.
export CCACHE_BASEDIR="$root"
# Precompiled headers are cached too (ccache must be told their rules).
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

# The sanitizer stage first, in a build of its own with clang: AddressSanitizer
# and UBSan with leak checking, and libFuzzer coverage. It builds only what it
# checks: the platform, engine and stand-in test programs, the contact pages of
# the messenger's main window (offscreen), and the fuzz targets. Line tables
# are all the sanitizers' reports need and -O1 is what they are made for.
# Both builds are unity builds: each target's sources compile in batches, so
# the Qt and GoogleTest headers are parsed once per batch. That takes a third
# of the compile time of one source at a time, and less than precompiled
# headers do, whose own building then costs more than it saves.
san="${QX_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_BUILD_BENCH=OFF -DQX_PCH=OFF -DQX_UNITY=ON
programs=(platform_tests standin_tests)
for d in "$root"/tests/engine/*/; do
  programs+=("engine_$(basename "$d")_tests")
done
programs+=(shell_contacts_tests)
# Where a program lies below tests/ when not at its top.
declare -A folder=([shell_contacts_tests]=shell/contacts/)
fuzzers=(fuzz_dispatcher fuzz_fonttext fuzz_client fuzz_peer fuzz_files fuzz_streams)
cmake --build "$san" -j "$jobs" --target "${programs[@]}" "${fuzzers[@]}"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Each program in a HOME and runtime folder of its own; the programs spend most
# of their time waiting on loopback sockets, so as many run at once as there
# are cores.
run_sanitized() {
  local p="$1" log="$san/$1.log" tmp asan
  tmp="$(mktemp -d)"
  # The main window makes a web view, and Debian's web engine library frees
  # some of its own objects with another size than it made them with.
  asan="$ASAN_OPTIONS"
  case "$p" in shell_*) asan="$asan:new_delete_type_mismatch=0" ;; esac
  if ASAN_OPTIONS="$asan" HOME="$tmp" XDG_RUNTIME_DIR="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
     "$san/tests/${folder[$p]:-}$p" --gtest_brief=1 >"$log" 2>&1; then
    echo "sanitizers: $p passed"
  else
    echo "sanitizers: $p FAILED (log: $log)"; tail -n 40 "$log"; touch "$san/$p.failed"
  fi
  rm -rf "$tmp"
}
rm -f "$san"/*.failed
running=0
for p in "${programs[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  run_sanitized "$p" &
  running=$((running + 1))
done
wait
failed=()
for p in "${programs[@]}"; do
  if [ -e "$san/$p.failed" ]; then failed+=("$p"); fi
done
ctest --test-dir "$san" --output-on-failure -j "$jobs" -R '^fuzz_' || failed+=(fuzz)
if [ ${#failed[@]} -gt 0 ]; then
  echo "sanitizer stage failed: ${failed[*]}"; exit 1
fi

# Then everything, as a unity build, optimised and without debug information:
# the tests need no debugger, and the tree stays a few gigabytes smaller.
# The benchmarks are not run here, so not built either: scripts/bench.sh builds
# them.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DQX_PCH=OFF \
  -DQX_UNITY=ON -DQX_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
