#!/usr/bin/env bash
# Installs what is missing, builds keysign and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target keysign_cli keysign
./build/bin/keysign random 16
./build/bin/keysign random 16 --base64
./build/bin/keysign error -10101018
