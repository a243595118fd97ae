#!/usr/bin/env bash
# Builds the libFuzzer targets (the names of fuzz/targets.txt and every
# fuzz/*_fuzz.cpp) with clang++-14, ASan and UBSan in build-fuzz/, over one
# archive of the library's sources, and runs each for FUZZ_SECONDS (default
# 60), side by side, seeded from fuzz/corpus/<name>/ (<name> without
# "_fuzz").  Fails when a target does not build or finds a crash, leak or
# undefined behaviour; the input that did it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
out="${FUZZ_BUILD_DIR:-build-fuzz}"
cxx="${FUZZ_CXX:-clang++-14}"
mkdir -p "$out/artifacts" "$out/obj"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=all -I. -Iinclude -DOPENSSL_API_COMPAT=30000 -DOPENSSL_NO_DEPRECATED)

# The library's sources, compiled afresh each run, into one archive.
mapfile -t sources < <(find platform frame codecs certs rsa sm2 seals -name '*.cpp' -not -path '*/platform/gtk/*' 2>/dev/null | sort)
objects=()
jobs=()
for src in "${sources[@]}"; do
  obj="$out/obj/${src//\//_}.o"
  objects+=("$obj")
  jobs+=("$src" "$obj")
done
printf '%s\n' "${jobs[@]}" | xargs -P4 -n2 sh -c "$cxx ${flags[*]} -c \"\$0\" -o \"\$1\""
rm -f "$out/libkeysign_fuzz.a"
ar rcs "$out/libkeysign_fuzz.a" "${objects[@]}"

names=()
while read -r name _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  names+=("$name")
done < fuzz/targets.txt
for target in fuzz/*_fuzz.cpp; do
  [ -e "$target" ] && names+=("$(basename "$target" .cpp)")
done

for name in "${names[@]}"; do
  echo "fuzz: building $name"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "fuzz/$name.cpp" "$out/libkeysign_fuzz.a" -lcrypto -lz -ldl -lpthread \
    -o "$out/$name"
done

pids=()
for name in "${names[@]}"; do
  corpus="${name%_fuzz}"
  mkdir -p "$out/corpus/$corpus"
  seeds=()
  [ -d "fuzz/corpus/$corpus" ] && seeds+=("fuzz/corpus/$corpus")
  "./$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$corpus" "${seeds[@]}" \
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
