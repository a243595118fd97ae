#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/targets.txt with clang++-14 in
# build-fuzz/ and runs each for FUZZ_SECONDS (default 60), side by side.
# A target lists the library sources it needs, or "library" for the whole
# library compiled into one archive. Fails when a target does not build or
# finds a crash, leak or undefined behaviour; the input that did it is kept
# in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
out="${FUZZ_BUILD_DIR:-build-fuzz}"
cxx="${FUZZ_CXX:-clang++-14}"
mkdir -p "$out/artifacts" "$out/obj"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=all -I. -Iinclude -DOPENSSL_API_COMPAT=30000 -DOPENSSL_NO_DEPRECATED)
libs=(-lcrypto -lz -ldl -lpthread)

# The library's sources, compiled afresh, into one archive.
build_library() {
  local sources objects=() jobs=() src obj
  mapfile -t sources < <(find platform frame codecs certs rsa sm2 seals -name '*.cpp' -not -path '*/platform/gtk/*' 2>/dev/null | sort)
  for src in "${sources[@]}"; do
    obj="$out/obj/${src//\//_}.o"
    objects+=("$obj")
    jobs+=("$src" "$obj")
  done
  printf '%s\n' "${jobs[@]}" | xargs -P4 -n2 sh -c "$cxx ${flags[*]} -c \"\$0\" -o \"\$1\""
  rm -f "$out/libkeysign_fuzz.a"
  ar rcs "$out/libkeysign_fuzz.a" "${objects[@]}"
}

names=()
library_built=0
while read -r name sources; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  if [[ "$sources" == library ]]; then
    [[ $library_built == 1 ]] || { echo "fuzz: building the library"; build_library; library_built=1; }
    sources="$out/libkeysign_fuzz.a"
  fi
  echo "fuzz: building $name"
  # shellcheck disable=SC2086
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "fuzz/$name.cpp" $sources "${libs[@]}" -o "$out/$name"
  names+=("$name")
done < fuzz/targets.txt

pids=()
for name in "${names[@]}"; do
  mkdir -p "$out/corpus/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  "./$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "${seeds[@]}" \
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
