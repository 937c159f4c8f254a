#!/usr/bin/env bash
# Runs every test program of a build in a shuffled order, twice over in one
# process: a fixture that leaves a shared object (the network front, the
# director, a store) other than it found it makes a later test fail here,
# though one test per process (ctest) never shows it.
# Usage: tools/shuffled-tests.sh [build-dir]   (FC_TEST_SEED=N repeats an order)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seed=${FC_TEST_SEED:-$((RANDOM + 1))}

shopt -s nullglob
programs=("$build"/tests/*_tests)
if [ ${#programs[@]} -eq 0 ]; then
  echo "shuffled-tests.sh: no test programs in $build/tests" >&2
  exit 1
fi
# The programs run side by side, each in one process of its own.
pids=()
for program in "${programs[@]}"; do
  name=${program##*/}
  "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_repeat=2 > "$build/tests/$name.shuffled.log" 2>&1 &
  pids+=($!)
done
echo "== ${#programs[@]} test programs shuffled (seed $seed) and repeated"
failed=()
for i in "${!programs[@]}"; do
  name=${programs[$i]##*/}
  if ! wait "${pids[$i]}"; then
    grep -E '^\[  FAILED  \] [^ ]+\.' "$build/tests/$name.shuffled.log" | sort -u >&2 || true
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "shuffled-tests.sh: failures in ${failed[*]} (FC_TEST_SEED=$seed repeats the order; logs in $build/tests/*.shuffled.log)" >&2
  exit 1
fi
echo "shuffled-tests.sh: ${#programs[@]} program(s), every test passed twice in a shuffled order"
