#!/usr/bin/env bash
# Resident memory of telvara-bridge-client connected to the platform simulator
# and idle: builds the release targets in build/bench-rel (or the build folder
# given), starts both in a throw-away data directory, waits until the bridge
# is connected, lets it idle, then prints VmRSS (and the peak, VmHWM).
#
#   bench/session/idle_rss.sh [BUILD_DIR] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
build="${1:-$root/build/bench-rel}"
idle="${2:-2}"
goal_kb=$((15 * 1024))

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target telvara-bridge-client bridge-idle-peer >/dev/null

client_bin="$build/shell/telvara-bridge-client"
peer_bin="$build/bench/session/bridge-idle-peer"
work="$(mktemp -d -t telvara-idle.XXXXXX)"
peer_pid=""
client_pid=""

cleanup() {
  for pid in "$client_pid" "$peer_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for_file() {
  for _ in $(seq 1 300); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

company="1001"
key="idle-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
export TELVARA_BRIDGE_DATA_DIR="$work/data"
mkdir -p "$TELVARA_BRIDGE_DATA_DIR"

"$peer_bin" "$work/port" "$work/connected" "$company" "$key" &
peer_pid=$!
if ! wait_for_file "$work/port"; then
  echo "La plateforme simulée n'a pas démarré" >&2
  exit 1
fi

cat >"$TELVARA_BRIDGE_DATA_DIR/bridge_config.json" <<JSON
{"vps_url": "ws://127.0.0.1:$(cat "$work/port")", "company_id": "$company", "api_key": "$key"}
JSON
cat >"$TELVARA_BRIDGE_DATA_DIR/config.json" <<JSON
{"server": "localhost", "database": "DEMO_SAGE"}
JSON

(cd "$work" && exec "$client_bin") 2>"$work/bridge.log" &
client_pid=$!
if ! wait_for_file "$work/connected"; then
  echo "Le bridge ne s'est pas connecté; journal:" >&2
  cat "$work/bridge.log" >&2
  exit 1
fi
sleep "$idle"
if ! kill -0 "$client_pid" 2>/dev/null; then
  echo "Le bridge s'est arrêté; journal:" >&2
  cat "$work/bridge.log" >&2
  exit 1
fi

rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$client_pid/status")"
hwm_kb="$(awk '/^VmHWM:/ {print $2}' "/proc/$client_pid/status")"
threads="$(awk '/^Threads:/ {print $2}' "/proc/$client_pid/status")"
printf 'telvara-bridge-client connecté et inactif depuis %s s: VmRSS %s kB (%.1f Mo), pic VmHWM %s kB, %s threads\n' \
  "$idle" "$rss_kb" "$(awk -v kb="$rss_kb" 'BEGIN {print kb / 1024}')" "$hwm_kb" "$threads"
if [ "$rss_kb" -lt "$goal_kb" ]; then
  echo "✅ Objectif atteint (moins de 15 Mo)"
else
  echo "❌ Objectif manqué (15 Mo au plus)"
  exit 1
fi
