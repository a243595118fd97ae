#!/usr/bin/env bash
# Runs the benchmarks RUNS times (default 5), one process after the other,
# and prints for each benchmark the median and the range over the runs of
# its paired-round median peer/ours and of our rate.
# Usage: bash bench/runs.sh [BUILD_DIR] [FILTER]; CPU=N pins every run to
# core N (the python3 peer's child process inherits it).
set -euo pipefail
build="${1:-build}"
filter="${2:-.}"
runs="${RUNS:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
for i in $(seq "$runs"); do
  "${pin[@]}" "$build/bin/keysign_bench" --benchmark_filter="$filter" --benchmark_format=json \
    >"$out/run$i.json" 2>/dev/null
done
python3 - "$out" <<'PY'
import json, pathlib, statistics, sys
rows = {}
for f in sorted(pathlib.Path(sys.argv[1]).glob("run*.json")):
    for b in json.loads(f.read_text())["benchmarks"]:
        if "error_occurred" in b and b["error_occurred"]:
            rows.setdefault(b["name"], []).append(None)
        elif "peer/ours" in b:
            rows.setdefault(b["name"], []).append((b["peer/ours"], b.get("ours_MBps", 0)))
print("%-48s %8s %17s %10s" % ("benchmark", "median", "range", "ours MB/s"))
for name, values in rows.items():
    if any(v is None for v in values):
        print("%-48s failed its check in %d of %d runs" % (name, values.count(None), len(values)))
        continue
    ratios = [v[0] for v in values]
    print("%-48s %8.2f %8.2f-%-8.2f %10.0f" % (name, statistics.median(ratios), min(ratios), max(ratios),
                                              statistics.median(v[1] for v in values)))
PY
