#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Request-encoding cost of a 20 MB picture: our Base64 + URL-encoded form against Python's
# base64.b64encode + urllib.parse.urlencode({"image": ...}) on the same bytes. Builds the
# benchmark in Release, checks that both bodies are byte-identical, prints both times and the
# ratio. The target is a ratio of at least 20. Wall-clock and CPU times are both printed; the
# target is judged on CPU time, which other work on a shared machine does not inflate.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLMERE_BENCH_BUILD:-$root/build-bench}"
python=/usr/bin/python3 # Debian's interpreter, whatever else is on PATH
size_bytes=$((20 * 1024 * 1024))

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=ON >/dev/null
cmake --build "$build" --target qm_bench_encoding -j2 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c "$size_bytes" /dev/urandom >"$work/picture.bin"

"$build/bench/qm_bench_encoding" --picture="$work/picture.bin" --write-body="$work/ours.txt" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/ours.json" --benchmark_out_format=json

"$python" - "$work/picture.bin" "$work/python.txt" "$work/python.json" <<'PY'
import base64, json, statistics, sys, time, urllib.parse

picture = open(sys.argv[1], "rb").read()
wall, cpu = [], []
body = None
for _ in range(3):
    start_wall, start_cpu = time.perf_counter(), time.process_time()
    body = urllib.parse.urlencode({"image": base64.b64encode(picture)})
    wall.append(time.perf_counter() - start_wall)
    cpu.append(time.process_time() - start_cpu)
open(sys.argv[2], "wb").write(body.encode("ascii"))
json.dump({"wall_ms": statistics.median(wall) * 1000, "cpu_ms": statistics.median(cpu) * 1000},
          open(sys.argv[3], "w"))
PY

if ! cmp -s "$work/ours.txt" "$work/python.txt"; then
    echo "FAIL: the request bodies differ" >&2
    cmp "$work/ours.txt" "$work/python.txt" >&2 || true
    exit 1
fi

"$python" - "$work/ours.json" "$work/python.json" "$(stat -c %s "$work/ours.txt")" <<'PY'
import json, sys

ours = json.load(open(sys.argv[1]))
median = next(b for b in ours["benchmarks"] if b["name"] == "Base64AndForm/real_time_median")
assert median["time_unit"] == "ms"
python = json.load(open(sys.argv[2]))
wall_ratio = python["wall_ms"] / median["real_time"]
cpu_ratio = python["cpu_ms"] / median["cpu_time"]
print()
print(f"picture: 20 MiB of random bytes; form body: {int(sys.argv[3]):,} bytes, byte-identical")
print(f"{'':44}{'wall':>10}{'CPU':>10}")
print(f"{'ours (Base64 + form, median of 5)':44}{median['real_time']:8.1f}ms{median['cpu_time']:8.1f}ms")
print(f"{'python (b64encode + urlencode, median of 3)':44}{python['wall_ms']:8.1f}ms{python['cpu_ms']:8.1f}ms")
print(f"{'ratio':44}{wall_ratio:9.1f}x{cpu_ratio:9.1f}x")
met = cpu_ratio >= 20
print("target of 20x " + ("met" if met else "NOT met") + " (judged on CPU time)")
sys.exit(0 if met else 1)
PY
