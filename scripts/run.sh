#!/usr/bin/env bash
# Sets up this machine, builds and installs the suite into a local tree, then
# starts the stand-in servers on loopback and the messenger against them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
tree="${QX_INSTALL_DIR:-$root/out/install}"
port="${QX_STANDIN_PORT:-18600}"
bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$tree" >/dev/null

data="$tree/standin-data"
mkdir -p "$data"
seed=()
[ -f "$data/accounts.sqlite" ] || seed=(--seed "$tree/tools/demo-seed.json")

if [ ! -x "$tree/GXQM/QXIM" ]; then
  echo "run: the messenger QXIM is not part of this build yet; only the stand-in server runs."
  echo "run: demo accounts 10001, 10002 and 10003, password \"demo\"; 10009 answers every chat message. Stop with Ctrl+C."
  exec "$tree/tools/qxstandin" --port "$port" --data "$data" --echo 10009 "${seed[@]}"
fi

"$tree/tools/qxstandin" --port "$port" --data "$data" --echo 10009 "${seed[@]}" &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
"$tree/GXQM/QXIM"
