#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/targets.txt with clang-14 in
# build-fuzz/ (the core object set with the fuzzer's hooks and the
# sanitizers) and runs them side by side, FUZZ_JOBS at once (default 8),
# within about FUZZ_BUDGET seconds (default 540) of fuzzing in all; each
# target runs FUZZ_SECONDS (default: the budget shared by the rounds).
# Prints each target's executions and coverage.  Fails when a target does
# not build or finds a crash, leak or undefined behaviour; the input that did
# it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${FUZZ_JOBS:-8}"
budget="${FUZZ_BUDGET:-540}"

cmake -S . -B "$out" -DCMAKE_C_COMPILER="${FUZZ_CC:-clang-14}" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-14}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYSIGN_FUZZ=ON -DKEYSIGN_TESTS=OFF -DKEYSIGN_BENCH=OFF >/dev/null
cmake --build "$out" -j"${FUZZ_BUILD_JOBS:-$jobs}" --target fuzz_targets >"$out/build.log" 2>&1 || {
  tail -n 60 "$out/build.log"
  echo "fuzz: the targets did not build (see $out/build.log)"
  exit 1
}

names=()
while read -r name _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  names+=("$name")
done < fuzz/targets.txt
rounds=$(( (${#names[@]} + jobs - 1) / jobs ))
seconds="${FUZZ_SECONDS:-$(( budget / rounds ))}"
echo "fuzz: ${#names[@]} targets, $jobs at once, ${seconds} s each"

# What fontconfig keeps once the drawing back end has read its fonts is no leak.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan_drawing.supp:print_suppressions=0"
mkdir -p "$out/artifacts"
run() {
  local name="$1"
  mkdir -p "$out/corpus/$name"
  "$out/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "fuzz/corpus/$name" >"$out/$name.log" 2>&1
}

declare -A pid_name=()
status=0
report() {
  local name="$1" rc="$2"
  if [[ "$rc" == 0 ]]; then
    local execs cov
    execs=$(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$out/$name.log" | tail -n 1 | grep -o '[0-9]*$' || true)
    printf 'fuzz: %-28s executions %10s  cov %6s\n' "$name" "${execs:-?}" "${cov:-?}"
  else
    echo "fuzz: $name FAILED (see $out/$name.log)"
    tail -n 40 "$out/$name.log"
    status=1
  fi
}
wait_one() {
  local done_pid rc=0
  wait -n -p done_pid "${!pid_name[@]}" || rc=$?
  report "${pid_name[$done_pid]}" "$rc"
  unset "pid_name[$done_pid]"
}
for name in "${names[@]}"; do
  while (( ${#pid_name[@]} >= jobs )); do wait_one; done
  run "$name" &
  pid_name[$!]="$name"
done
while (( ${#pid_name[@]} > 0 )); do wait_one; done
exit $status
