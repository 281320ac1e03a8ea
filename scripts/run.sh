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

# The web service (host query, cookie sign-on) listens where the installed
# HostConfig's host-query address points.
web_port="$(sed -n 's#^LonginHost=http://127\.0\.0\.1:\([0-9]*\)/.*#\1#p' "$tree/HostConfig" | head -n1)"
web_port="${web_port:-18601}"
# Start the stand-in, wait for its listening line, point the messenger at it.
log="$data/qxstandin.log"
"$tree/tools/qxstandin" --port "$port" --web-port "$web_port" --data "$data" --echo 10009 "${seed[@]}" >"$log" 2>&1 &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
listening=""
for _ in $(seq 1 100); do
  listening="$(grep -m1 -o 'qxstandin listening on 127.0.0.1:[0-9]*' "$log" || true)"
  [ -n "$listening" ] && break
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "run: the stand-in server did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$listening" ]; then
  echo "run: the stand-in server did not report its port within 10 s; see $log" >&2
  exit 1
fi
listen_port="${listening##*:}"
printf '<?xml version="1.0" encoding="gb2312"?>\n<LoginHost>\n  <LoginServer Address="127.0.0.1" Port="%s"/>\n</LoginHost>\n' \
  "$listen_port" >"$tree/GXQM/LoginHost.xml"
echo "run: stand-in on 127.0.0.1:$listen_port; demo accounts 10001, 10002 and 10003, password \"demo\"; 10009 answers every chat message."
# The messenger starts logged in to a demo account: QX_DEMO_LOGIN (default
# 10001); "none" leaves it at its login panel.
demo_login="${QX_DEMO_LOGIN:-10001}"
if [ "$demo_login" != none ]; then
  "$tree/tools/qxdemologin" "$tree/GXQM" "$demo_login" demo
  echo "run: the messenger logs in as $demo_login by itself."
fi
# QX_DEMO_PEER=10002 also starts a second messenger logged in to that account,
# so that two messengers talk (chat, faces, files, calls). One installation
# runs one messenger: the second runs from a copy beside it, with a home and
# runtime folder of its own.
peer_login="${QX_DEMO_PEER:-}"
if [ -n "$peer_login" ]; then
  peer_tree="$tree-peer"
  peer_home="$peer_tree-home"
  rm -rf "$peer_tree"
  mkdir -p "$peer_tree" "$peer_home/runtime"
  chmod 700 "$peer_home/runtime"
  tar -C "$tree" --exclude=./standin-data -cf - . | tar -C "$peer_tree" -xf -
  "$tree/tools/qxdemologin" "$peer_tree/GXQM" "$peer_login" demo
  # Side by side with the first window rather than on top of it.
  # A first run places the window by the screen's width and ignores the stored
  # left edge: the copy is no first run, so it opens beside the first window.
  sed -i -e 's#<MainFormLeft Value="[0-9]*"/>#<MainFormLeft Value="760"/>#' \
    -e 's#<FirstRun Value="true"/>#<FirstRun Value="false"/>#' "$peer_tree/GXQM/DefaultConfig.XML"
  HOME="$peer_home" XDG_RUNTIME_DIR="$peer_home/runtime" XDG_CONFIG_HOME="$peer_home/config" \
    XDG_DATA_HOME="$peer_home/data" "$peer_tree/GXQM/QXIM" &
  peer=$!
  trap 'kill $standin $peer 2>/dev/null || true' EXIT
  echo "run: a second messenger logs in as $peer_login by itself."
fi
status=0
"$tree/GXQM/QXIM" "$@" || status=$?
exit $status
