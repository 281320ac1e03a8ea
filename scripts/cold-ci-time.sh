#!/usr/bin/env bash
# Times the test command as a newcomer's machine runs it: a fresh clone of
# this repository's HEAD, two cores, and no compiler cache. Prints each
# stage's time and the whole, and exits with the test command's status.
#   scripts/cold-ci-time.sh [CORES]   (default: 0,1 — the cores to pin to)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores="${1:-0,1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qx-cold.XXXXXX")"
git clone -q --no-hardlinks "$root" "$work/clone"
log="$work/test.log"
echo "cold-ci: clone of $(git -C "$root" rev-parse --short HEAD) in $work/clone, cores $cores, no compiler cache"
start=$(date +%s)
# Stamp every line with the seconds since the start, so the stages show.
CCACHE_DISABLE=1 taskset -c "$cores" bash "$work/clone/scripts/test.sh" 2>&1 |
  while IFS= read -r line; do printf '%5d %s\n' $(( $(date +%s) - start )) "$line"; done > "$log"
rc=${PIPESTATUS[0]}
end=$(date +%s)
# The stage marks the test command prints.
grep -E 'bootstrap:|sanitizers: |sanitizer stage|Linking CXX executable bench/|tests passed|tests failed|Total Test time' "$log" | tail -n 40
total=$(( end - start ))
echo "cold-ci: test command exit $rc after ${total} s ($(( total / 60 )) min $(( total % 60 )) s); log: $log"
exit "$rc"
