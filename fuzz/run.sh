#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp with libFuzzer, ASan and UBSan (clang++-14)
# and runs each for FUZZ_SECONDS (30) seconds, seeded from fuzz/corpus/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
cxx=clang++-14
mkdir -p "$out/obj"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=all -I include -I . -DOPENSSL_API_COMPAT=30000 -DOPENSSL_NO_DEPRECATED)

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

for target in fuzz/*_fuzz.cpp; do
  name="$(basename "$target" .cpp)"
  corpus="${name%_fuzz}"
  echo "== $name"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$target" "$out/libkeysign_fuzz.a" -lcrypto -lz -ldl -lpthread -o "$out/$name"
  work="$out/corpus/$corpus"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$corpus" ] && seeds+=("fuzz/corpus/$corpus")
  "$out/$name" -max_total_time="$seconds" -print_final_stats=1 "$work" "${seeds[@]}"
done
