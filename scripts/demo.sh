#!/usr/bin/env bash
# Installs what is missing, builds keysign and runs its main job: an SM2
# signature on the (software) key, checked with OpenSSL.  The demo token
# lives in build/demo-home unless KEYSIGN_HOME names another place.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target keysign_cli keysign softskf devinfo sealpic
export KEYSIGN_HOME="${KEYSIGN_HOME:-$PWD/build/demo-home}"
# GMSM2Sign writes its log of the day into the current directory.
cd build
./bin/keysign demo
