#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/targets.txt with clang++-14 in
# build-fuzz/ and runs each for FUZZ_SECONDS (default 60), side by side.
# Fails when a target does not build or finds a crash, leak or undefined
# behaviour; the input that did it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
out="${FUZZ_BUILD_DIR:-build-fuzz}"
cxx="${FUZZ_CXX:-clang++-14}"
mkdir -p "$out/artifacts"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -I. -Iinclude)
names=()
while read -r name sources; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  echo "fuzz: building $name"
  # shellcheck disable=SC2086
  "$cxx" "${flags[@]}" "fuzz/$name.cpp" $sources -lz -lcrypto -o "$out/$name"
  names+=("$name")
done < fuzz/targets.txt

pids=()
for name in "${names[@]}"; do
  mkdir -p "$out/corpus/$name"
  "./$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "fuzz/corpus/$name" \
    >"$out/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/${names[$i]}.log" || true)"
  else
    echo "fuzz: ${names[$i]} FAILED (see $out/${names[$i]}.log)"
    tail -n 40 "$out/${names[$i]}.log"
    status=1
  fi
done
exit $status
