#!/usr/bin/env bash
# B4 of make bench: call-leg events through the simulator's real router, received in one
# run by the translator (inside talkgate-host, --json to /dev/null, debug switch off) and
# by an autobahn-js subscriber; the CPU time of each process while the events arrive,
# from /proc/<pid>/stat. Writes the figures of the run as JSON.
#   bench-end-to-end.sh <output file>
#   BENCH_EVENTS  events to publish (default 100000)
# Port 80 of the platform address needs root; otherwise this runs inside a private user
# and network namespace, as the demo does.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
bin="$top/build/bench"
run="$bin/end_to_end"
events=${BENCH_EVENTS:-100000}
platform=127.80.0.1
login_user=operator
login_password='gate-2026'

if [[ $(id -u) -ne 0 && -z "${TALKGATE_BENCH_NAMESPACE:-}" ]]; then
  exec unshare --user --map-root-user --net env TALKGATE_BENCH_NAMESPACE=1 "$0" "$@"
fi
if [[ -n "${TALKGATE_BENCH_NAMESPACE:-}" ]]; then
  ip link set lo up
fi

rm -rf "$run"
mkdir -p "$run/drive_c/Windows" "$run/drive_c/ProgramData/Vrt/logs"
export VRT_DRIVE_C="$run/drive_c"
logs="$VRT_DRIVE_C/ProgramData/Vrt/logs"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The chain as the demo sets it up, with the debug switch off.
"$bin/host/db/vrt-hostdb" sqlite "$run/odbc" "$run/hostdb.sqlite" TalkgateBench >/dev/null
export ODBCSYSINI="$run/odbc" ODBCINI="$run/odbc/odbc.ini"
printf '%s\r\n' '[Talkgate]' 'Talkgate_Ctrl_DebugLog=0' '[Service]' 'EnableEventStorageInPanel=0' \
  '[DataBase]' 'Connect=ODBC;DSN=TalkgateBench' > "$VRT_DRIVE_C/Windows/ACS.INI"
"$bin/installer/panelseed" >/dev/null
"$bin/win32/tools/vrt-regsvr" "$bin/translator/libtalkgate.so" >/dev/null
"$bin/credentials/credseal/credseal" "$login_user" "$login_password" >/dev/null

node "$top/simulator/bin/platform-sim.js" --address "$platform" --login-port 80 --wamp-port 8086 \
  --control-port 0 --state-dir "$run/simulator" --ready-file "$run/simulator.ready" --log-level warn \
  --login-user "$login_user" --login-password "$login_password" 2> "$run/simulator.log" &
simulator_pid=$!
pids+=("$simulator_pid")
for _ in $(seq 100); do [[ -s "$run/simulator.ready" ]] && break; sleep 0.2; done
[[ -s "$run/simulator.ready" ]] || { echo "bench: the simulator did not start; see $run/simulator.log" >&2; exit 1; }

"$bin/host/console/talkgate-host" --platform "$platform" --interval-ms 100 --json < /dev/null > /dev/null \
  2> "$run/host.log" &
host_pid=$!
pids+=("$host_pid")
# The call-leg subscription comes first; the other three follow three polls apart each.
subscribed() { grep -q 'Subscribe. Info' "$logs/WampClient.log" 2>/dev/null; }
for _ in $(seq 300); do subscribed && break; sleep 0.2; done
subscribed || { echo "bench: the translator did not subscribe; see $run/host.log and $logs" >&2; exit 1; }
sleep 2

mkfifo "$run/subscriber.out"
node "$top/scripts/bench-wamp-peer.js" subscribe "$run/simulator.ready" "$events" > "$run/subscriber.out" &
subscriber_pid=$!
pids+=("$subscriber_pid")
exec 4< "$run/subscriber.out"
# Waits up to $2 seconds for the subscriber to print the line $1.
await_subscriber() {
  local line
  while read -r -t "$2" line <&4; do [[ $line == "$1" ]] && return 0; done
  return 1
}
await_subscriber READY 30 || { echo "bench: the subscriber did not subscribe" >&2; exit 1; }

# CPU seconds (user + system, all threads) of a process so far.
ticks=$(getconf CLK_TCK)
cpu_seconds() { awk -v tck="$ticks" '{ sub(/^.*\) /, ""); printf "%.3f", ($12 + $13) / tck }' "/proc/$1/stat"; }
# Call-leg events the translator has handled: each writes "This is a nromal call." whatever the debug switch.
translated() { grep -c 'This is a nromal call.' "$logs/Talkgate_$(date +%Y%m%d).Log" 2>/dev/null || true; }

host_before=$(cpu_seconds "$host_pid")
subscriber_before=$(cpu_seconds "$subscriber_pid")
router_before=$(cpu_seconds "$simulator_pid")
translated_before=$(translated)

published=$(node "$top/scripts/bench-wamp-peer.js" publish "$run/simulator.ready" "$events" | grep '^PUBLISHED')
await_subscriber "RECEIVED $events" 120 || { echo "bench: the subscriber missed events" >&2; exit 1; }
subscriber_after=$(cpu_seconds "$subscriber_pid")
# The translator's queue drains at the host's pace; wait until its count stops moving.
last=-1
for _ in $(seq 600); do
  now=$(translated)
  [[ $now -ge $((translated_before + events)) || $now -eq $last ]] && break
  last=$now
  sleep 0.5
done
host_after=$(cpu_seconds "$host_pid")
router_after=$(cpu_seconds "$simulator_pid")
host_received=$(($(translated) - translated_before))

cat > "$output" <<JSON
{
  "published": $events,
  "publish_seconds": ${published##* },
  "received": {"translator": $host_received, "autobahn": $events},
  "processes": [
    {"name": "translator", "cpu_seconds": $(awk "BEGIN { print $host_after - $host_before }")},
    {"name": "autobahn", "cpu_seconds": $(awk "BEGIN { print $subscriber_after - $subscriber_before }")},
    {"name": "router", "cpu_seconds": $(awk "BEGIN { print $router_after - $router_before }")}
  ]
}
JSON
cat "$output"
