#!/usr/bin/env bash
# Installs a build into a temporary prefix and builds callers against it,
# once through find_package(keysign) and once through pkg-config.
set -euo pipefail
build="$1"
flags="${2:-}"  # compiler flags for the callers (the library's sanitizers)
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir="$(dirname "$(find "$prefix" -name 'libkeysign.so' | head -1)")"
test -L "$libdir/libkeysign.so"
readelf -d "$libdir/libkeysign.so" | grep -q 'SONAME.*libkeysign.so.0'
test -x "$prefix/bin/keysign"
"$prefix/bin/keysign" random 4 | grep -Eq '^[0-9A-F]{8}$'

cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/consumer/consumer" | grep -Eq '^[0-9A-F]{8}$'

PKG_CONFIG_PATH="$libdir/pkgconfig" c++ -std=c++17 $flags "$here/consumer/main.cpp" -o "$work/pc-consumer" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs keysign)
LD_LIBRARY_PATH="$libdir" "$work/pc-consumer" | grep -Eq '^[0-9A-F]{8}$'
echo "install ok"
