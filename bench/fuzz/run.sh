#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with Debian's clang against the product's own libraries (built
# with clang into build-fuzz/, instrumented for the fuzzer, AddressSanitizer and UBSan) and runs
# each for a given time.
#
#   bench/fuzz/run.sh [seconds per target, default 60] [target ...]
#
# Corpora grow in build-fuzz/fuzz/corpus/<target>; a crash leaves its input in
# build-fuzz/fuzz/artifacts/ and makes the script fail. Every crash found becomes a test case.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(whole_number json_body form stem report_lines painting_replies png_sniff png_codec
             jpeg_codec)
fi
jobs="${JOBS:-2}"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize" \
    -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target qm_painting qm_cloud qm_cutout qm_run qm_files qm_failures \
    qm_settings qm_codec qm_net

libs=("$build"/src/painting/libqm_painting.a "$build"/src/cloud/libqm_cloud.a
      "$build"/src/cutout/libqm_cutout.a "$build"/src/run/libqm_run.a
      "$build"/src/files/libqm_files.a "$build"/src/failures/libqm_failures.a
      "$build"/src/settings/libqm_settings.a "$build"/src/codec/libqm_codec.a
      "$build"/src/net/libqm_net.a)
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Widgets Qt6Gui Qt6Network Qt6Core spng libturbojpeg \
    libjpeg libdeflate)"
mkdir -p "$build/fuzz/artifacts"
for t in "${targets[@]}"; do
    clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer $sanitize -I"$root/src" \
        "$root/bench/fuzz/fuzz_$t.cpp" "${libs[@]}" "${qt[@]}" -o "$build/fuzz/fuzz_$t"
done

status=0
printf '%-18s %12s %10s %8s\n' target executions exec/s crashes
for t in "${targets[@]}"; do
    corpus="$build/fuzz/corpus/$t"
    mkdir -p "$corpus"
    log="$build/fuzz/$t.log"
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
        -artifact_prefix="$build/fuzz/artifacts/$t-" "$corpus" >"$log" 2>&1; then
        status=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    crashes=$(find "$build/fuzz/artifacts" -name "$t-*" | wc -l)
    printf '%-18s %12s %10s %8s\n' "$t" "$runs" "$speed" "$crashes"
done
exit $status
