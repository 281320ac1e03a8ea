#!/usr/bin/env bash
# Sets up this machine, builds and installs the suite into a local tree, then
# starts the stand-in servers on loopback and the messenger against them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
tree="${QX_INSTALL_DIR:-$root/out/install}"
bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$tree"

if [ ! -x "$tree/tools/qxstandin" ]; then
  echo "run: the stand-in server is not built yet; nothing to start." >&2
  exit 1
fi
if [ ! -x "$tree/GXQM/QXIM" ]; then
  echo "run: the messenger (QXIM) is not built yet; starting only the stand-in server." >&2
  exec "$tree/tools/qxstandin" --data "$tree/standin-data"
fi

"$tree/tools/qxstandin" --data "$tree/standin-data" --write-hosts "$tree" &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
"$tree/GXQM/QXIM"
