#!/usr/bin/env bash
# The main job: the headless client against the local development server.
#
# Installs what is missing, builds the server and the client, starts the
# server on a free loopback port with an accounts file of its own, and plays
# tools/demo/demo.script (or another tour): a new account, the login, the
# server, a new character, the town with a panel, the main city's upgrade, a
# vigour refill, a purchase, a mission's claim, the chat window, the pet list
# and the formation, the trading house, and a main-line battle with its
# reward. The client's transcript goes to standard output; a picture of each
# screen (SVG) goes to the folder named at the end.
#
# Usage: tools/demo.sh [--script FILE] [--world FILE] [--config KEY=VALUE]... [--speed N] [build-dir]
#   --script FILE       another tour (tools/demo/*.script) instead of the README's
#   --world FILE        the development server's world file (tools/devserver/world.plist)
#   --config KEY=VALUE  a key of the client's configuration in force, replaced
#   --speed N           game time N times real time while connected (default 4);
#                       the server's heartbeats and online time follow it
# JOBS=N limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
script="$root/tools/demo/demo.script"
world=""
speed=4
client_options=()
build=build
usage() { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
while [ $# -gt 0 ]; do
  case "$1" in
    --script) [ $# -ge 2 ] || usage; script=$(absolute "$2"); shift 2 ;;
    --world) [ $# -ge 2 ] || usage; world=$(absolute "$2"); shift 2 ;;
    --config) [ $# -ge 2 ] || usage; client_options+=(--config "$2"); shift 2 ;;
    --speed) [ $# -ge 2 ] || usage; speed=$2; shift 2 ;;
    -*) usage ;;
    *) build=$1; shift ;;
  esac
done
[ -f "$script" ] || { echo "no script $script" >&2; exit 2; }
[ -z "$world" ] || [ -f "$world" ] || { echo "no world file $world" >&2; exit 2; }
case "$speed" in ''|*[!0-9]*) echo "--speed wants a whole number from 1 to 10" >&2; exit 2 ;; esac
[ "$speed" -ge 1 ] && [ "$speed" -le 10 ] || { echo "--speed wants a whole number from 1 to 10" >&2; exit 2; }
# Heartbeats every 10 s of game time keep the client's 30 s inactivity
# countdown from running out.
heartbeat=$((10 / speed))
server_options=(--heartbeat "$heartbeat" --speed "$speed")
[ -z "$world" ] || server_options+=(--world "$world")

bash tools/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_BUILD_BENCH=OFF > /dev/null
fi
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fc-devserver fc-client > /dev/null
build=$(cd "$build" && pwd)

run=$(mktemp -d "${TMPDIR:-/tmp}/fc-demo.XXXXXX")
snapshots="$build/demo-snapshots"
rm -rf "$snapshots"
mkdir -p "$snapshots"

"$build/tools/devserver/fc-devserver" --port 0 --accounts "$run/accounts.txt" --fast-hash "${server_options[@]}" \
  > "$run/server.out" 2> "$run/server.log" &
server=$!
status=1
# The run's folder (accounts, logs, the client's data) stays only when the demo fails.
trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; [ "$status" -ne 0 ] || rm -rf "$run"' EXIT

# The server prints "listening HOST:PORT" once both of its ports listen.
address=""
for _ in $(seq 100); do
  address=$(sed -n 's/^listening //p' "$run/server.out")
  [ -n "$address" ] && break
  kill -0 "$server" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "the development server did not start:" >&2
  cat "$run/server.log" >&2
  exit 1
fi
echo "development server on $address"

status=0
(cd "$snapshots" && "$build/tools/client/fc-client" --server "$address" --data "$run/data" \
  --speed "$speed" ${client_options[@]+"${client_options[@]}"} --script "$script") || status=$?

echo "snapshots of each screen: $snapshots"
if [ "$status" -ne 0 ]; then
  echo "the demo failed; the client's log: $run/data/client.log, the server's: $run/server.log" >&2
fi
exit "$status"
