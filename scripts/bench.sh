#!/usr/bin/env bash
# make bench: builds the benchmarks optimised (build/bench), runs each with repetitions,
# measures the engine's memory in a process of its own, and writes docs/performance.md.
#   BENCH_REPETITIONS  repetitions per benchmark (default 5)
#   JOBS               build jobs (default 2)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
bin=$build/translator/engine/bench
results=$build/results
repetitions=${BENCH_REPETITIONS:-5}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The machine is shared: builds take the team's build lock.
# talkgate_benchmarks for the in-process figures; the library, the host console and the
# tools that install it for the end-to-end run.
flock /tmp/talkgate-build.lock cmake --build "$build" -j "${JOBS:-2}" --target talkgate_benchmarks \
  talkgate talkgate-host panelseed credseal vrt-regsvr vrt-hostdb

rm -rf "$results"
mkdir -p "$results"

lscpu_field() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n1; }
cat >"$results/machine.json" <<JSON
{
  "model": "$(lscpu_field 'Model name')",
  "cpus": "$(lscpu_field 'CPU(s)')",
  "cores_per_socket": "$(lscpu_field 'Core(s) per socket')",
  "threads_per_core": "$(lscpu_field 'Thread(s) per core')",
  "date": "$(date -u '+%Y-%m-%d %H:%M UTC')",
  "load": "$(cut -d' ' -f1-3 /proc/loadavg)",
  "kernel": "$(uname -r)",
  "compiler": "$(${CXX:-c++} --version | head -n1)"
}
JSON

for benchmark in engine_bench intake_bench senders_bench debug_log_bench; do
  echo "== $benchmark"
  "$bin/$benchmark" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$results/$benchmark.json" --benchmark_out_format=json
done

echo "== engine_memory"
for _ in $(seq "$repetitions"); do "$bin/engine_memory" | tee -a "$results/engine_memory.jsonl"; done

# Whole processes, so fewer runs: each publishes BENCH_EVENTS (100 000) events.
for run in 1 2 3; do
  echo "== end to end, run $run"
  "$root/scripts/bench-end-to-end.sh" "$results/end_to_end_$run.json" || echo "the end-to-end run did not complete"
done

node "$root/scripts/bench-report.js" "$results" "$root/docs/performance.md"
echo "docs/performance.md written"
