#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the same time, one after the other, each
# as one process (polite on a shared machine):
#   fuzz/run_fuzzers.sh <build folder> <seconds per target> [target...]
# New inputs go to <build folder>/fuzz/corpus/<target> (the seeds in fuzz/corpus stay
# as they are); a crash leaves its input in <build folder>/fuzz/artifacts/<target>/ and
# makes the script fail once all targets have run.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:?build folder}"
seconds="${2:?seconds per target}"
shift 2

if (($#)); then
  targets=("$@")
else
  targets=()
  for executable in "$build"/fuzz/fuzz_*; do
    [[ -x "$executable" ]] && targets+=("$(basename "$executable" | sed 's/^fuzz_//')")
  done
fi

failed=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  artifacts="$build/fuzz/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [[ -f "$here/dict/$target.dict" ]] && options+=(-dict="$here/dict/$target.dict")
  echo "fuzz: $target for $seconds s"
  if ! "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$here/corpus/$target" 2>"$build/fuzz/$target.log"; then
    failed+=("$target")
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done )|^#[0-9]+[[:space:]]+DONE' "$build/fuzz/$target.log" |
    awk '{ print "  " $0 }'
done

if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]} (logs in $build/fuzz/<target>.log, inputs in $build/fuzz/artifacts/)" >&2
  exit 1
fi
echo "fuzz: no failures"
