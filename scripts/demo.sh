#!/usr/bin/env bash
# The whole chain on its embedded defaults, in a fresh folder (build/demo):
#   host database (SQLite through ODBC) -> Panelseed registers the panel type ->
#   vrt-regsvr registers libtalkgate.so -> Credseal seals the platform credentials ->
#   the platform simulator starts on a loopback address -> the host console finds the
#   class in the database, creates the translator and runs it while a scenario plays,
#   then places, answers and cancels a call itself.
# Port 80 of the platform address needs root; otherwise the demo runs inside a private
# user and network namespace of its own.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$top/build/release"
run="$top/build/demo"
platform=127.80.0.1
login_user=operator
login_password='gate-2026'

if [[ $(id -u) -ne 0 && -z "${TALKGATE_DEMO_NAMESPACE:-}" ]]; then
  exec unshare --user --map-root-user --net env TALKGATE_DEMO_NAMESPACE=1 "$0" "$@"
fi
if [[ -n "${TALKGATE_DEMO_NAMESPACE:-}" ]]; then
  ip link set lo up
fi

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

for tool in "$bin/translator/libtalkgate.so" "$bin/host/console/talkgate-host" "$bin/installer/panelseed" \
            "$bin/credentials/credseal/credseal" "$bin/win32/tools/vrt-regsvr" "$bin/host/db/vrt-hostdb"; do
  [[ -e "$tool" ]] || { echo "demo: $tool is missing; run 'make build' first" >&2; exit 1; }
done

rm -rf "$run"
mkdir -p "$run/drive_c/Windows" "$run/drive_c/ProgramData/Vrt/logs"
export VRT_DRIVE_C="$run/drive_c"
logs="$VRT_DRIVE_C/ProgramData/Vrt/logs"

simulator_pid=
console_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  [[ -n "$console_pid" ]] && kill -INT "$console_pid" 2>/dev/null && wait "$console_pid" 2>/dev/null || true
  [[ -n "$simulator_pid" ]] && kill -TERM "$simulator_pid" 2>/dev/null && wait "$simulator_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say "Host database: SQLite through ODBC ($run/hostdb.sqlite)"
"$bin/host/db/vrt-hostdb" sqlite "$run/odbc" "$run/hostdb.sqlite" TalkgateDemo
export ODBCSYSINI="$run/odbc" ODBCINI="$run/odbc/odbc.ini"

say "ACS.INI: debug log on, audio-event codes, the host database"
printf '%s\r\n' '[Talkgate]' 'Talkgate_Ctrl_DebugLog=1' 'AudioEvent_IC_Function_GlassBreak=12' \
  'AudioEvent_IC_Function_DogBark=0' '[Service]' 'EnableEventStorageInPanel=0' \
  '[DataBase]' 'Connect=ODBC;DSN=TalkgateDemo' > "$VRT_DRIVE_C/Windows/ACS.INI"
cat "$VRT_DRIVE_C/Windows/ACS.INI"

say "Panelseed registers the panel type \"Talkgate\""
"$bin/installer/panelseed"

say "The translator library registers itself"
"$bin/win32/tools/vrt-regsvr" "$bin/translator/libtalkgate.so"

say "Credseal seals the platform credentials"
"$bin/credentials/credseal/credseal" "$login_user" "$login_password"

say "The platform simulator starts on $platform"
node "$top/simulator/bin/platform-sim.js" --address "$platform" --login-port 80 --wamp-port 8086 \
  --control-port 0 --state-dir "$run/simulator" --ready-file "$run/simulator.ready" \
  --login-user "$login_user" --login-password "$login_password" 2> "$run/simulator.log" &
simulator_pid=$!
for _ in $(seq 100); do [[ -s "$run/simulator.ready" ]] && break; sleep 0.2; done
[[ -s "$run/simulator.ready" ]] || { echo "demo: the simulator did not start; see $run/simulator.log" >&2; exit 1; }
control="http://127.0.0.1:$(node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1])).control_port))' "$run/simulator.ready")"

say "The host console creates the translator from the database and polls it"
mkfifo "$run/console.in"
"$bin/host/console/talkgate-host" --platform "$platform" --interval-ms 100 < "$run/console.in" \
  > >(tee "$run/host-events.txt") &
console_pid=$!
exec 3> "$run/console.in"

for _ in $(seq 300); do grep -q 'Connect Platform is up' "$run/host-events.txt" 2>/dev/null && break; sleep 0.2; done
grep -q 'Connect Platform is up' "$run/host-events.txt" || { echo "demo: the translator did not reach the platform" >&2; exit 1; }
sleep 3  # the subscriptions follow, three polls apart

say "The platform plays its scenario"
curl -sf -X POST "$control/scenario?wait=true" -H 'Content-Type: application/json' \
  --data @"$top/scripts/demo/scenario.json" > "$run/scenario-result.json"

say "The console places, answers and cancels a call itself"
console() { echo "$1" >&3; sleep "$2"; }
console "call 102 103" 4
console "calls" 3
console "call 103 102" 7
console "cancel 102" 4
console "stations" 1
console "status" 3
console "quit" 0
exec 3>&-
wait "$console_pid" || true
console_pid=

say "Done"
cat <<TEXT
  debug log        $logs/Talkgate_$(date +%Y%m%d).Log
  WAMP client log  $logs/WampClient.log
  host events      $run/host-events.txt
  installer log    $logs/VortaError.log
  simulator log    $run/simulator.log
TEXT
