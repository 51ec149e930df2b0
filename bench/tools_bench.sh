#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the batch PNG to JPEG conversion and the vertical stitch of the workbench against the same
# work done by the tools a user could pick instead, each run with both cores as a user would run
# it: libvips (`vips copy` over the files, two jobs at a time; `vips arrayjoin --across 1` for the
# stitch), Pillow in one process and in a pool of two processes, and ImageMagick. Two sets of
# pictures, both made by this script:
#   made    PNGS PNG files with alpha and JPGS JPEG files, 1920 x 1080 (smooth gradients, noise)
#   photos  16 PNG files of 3840 x 2160 and 5120 x 2880, RGB and RGBA, and 12 JPEG files of
#           5120 x 2880, synthesised to compress like photographs (bench/tools_make_photos.py)
#   wallpapers  (stitch only) 12 real JPEG photographs of 5120 x 2880: every JPEG of that size
#           that Debian's gnome-backgrounds and plasma-workspace-wallpapers ship, taken in turn
#           until there are twelve (bookworm: six, baseline and progressive, 4:2:0 to 4:4:4);
#           the script installs both packages with apt-get when they are missing
# Each case runs RUNS times in turns with the others in a fresh copy of its folder; the median
# wall time counts, with the CPU seconds of that run, and the largest peak resident memory.
#
#   bench/tools_bench.sh [build-dir]       (default: build-bench-tools beside bench/)
#
# Environment: SETS ("made photos wallpapers"), PNGS (64), JPGS (30), RUNS (3), TOOLS_CLI, PHOTOS (a folder
# with png/ and jpg/ made by tools_make_photos.py earlier, to skip making them again).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench-tools}
sets=${SETS:-made photos wallpapers}
pngs=${PNGS:-64}
jpgs=${JPGS:-30}
runs=${RUNS:-3}
python=/usr/bin/python3

# TOOLS_CLI names a runner built already (build/bench/tools/tools_cli of the main build).
cli=${TOOLS_CLI:-}
if [[ -z $cli ]]; then
    cmake -S "$here/tools" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target tools_cli -j2 >/dev/null
    cli=$build/tools_cli
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ImageMagick with its caps lifted for these runs (bench/magick/policy.xml says why).
export MAGICK_CONFIGURE_PATH=$here/magick

# libvips as a user runs it over a folder: one `vips copy` per file, two at a time. Quality 75 is
# what every tool here writes (libvips' default too).
cat >"$work/vips_batch.sh" <<'SH'
ls | grep -E '(png|PNG)$' | xargs -d '\n' -P2 -n1 sh -c 'vips copy "$0" "${0%.*}.jpg[Q=75]"'
SH
cat >"$work/vips_stitch.sh" <<'SH'
vips arrayjoin "$(ls | grep '\.jpg$' | tr '\n' ' ')" mylongpic.jpg[Q=75] --across 1
SH

declare -A walls cpus peak_kb

# Runs one case in a fresh copy of a picture folder; keeps every run's wall-clock and CPU seconds
# and the largest peak resident KiB (of the largest process, for the tools that start several).
run_case() {
    local key=$1 source=$2
    shift 2
    rm -rf "$work/run"
    cp -r "$source" "$work/run"
    sync
    local log=$work/time.log
    (cd "$work/run" && /usr/bin/time -f "%e %M %U %S" -o "$log" "$@" >/dev/null 2>&1)
    local s kb user sys
    read -r s kb user sys <"$log"
    walls[$key]="${walls[$key]:-} $s:$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')"
    if [[ -z ${peak_kb[$key]:-} ]] || ((kb > peak_kb[$key])); then
        peak_kb[$key]=$kb
    fi
}

# The median run of a case: "wall:cpu".
median() { tr ' ' '\n' <<<"${walls[$1]}" | grep . | sort -t: -k1,1g | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'; }
wall() { median "$1" | cut -d: -f1; }
cpu() { median "$1" | cut -d: -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

peers_batch=(ours vips pil pool im)
peers_stitch=(ours vips pil im)
run_set() {
    local set=$1 pngdir=$2 jpgdir=$3
    for round in $(seq "$runs"); do
        echo "[$set] round $round of $runs ..."
        if [[ -z $pngdir ]]; then
            stitch_round "$set" "$jpgdir"
            continue
        fi
        run_case "$set:batch:ours" "$pngdir" "$cli" convert .
        run_case "$set:batch:vips" "$pngdir" sh "$work/vips_batch.sh"
        run_case "$set:batch:pil" "$pngdir" "$python" "$here/tools_pillow.py" convert .
        run_case "$set:batch:pool" "$pngdir" "$python" "$here/tools_pillow.py" convert-pool .
        run_case "$set:batch:im" "$pngdir" sh -c 'mogrify -quality 75 -format jpg *.png'
        stitch_round "$set" "$jpgdir"
    done
}
stitch_round() {
    local set=$1 jpgdir=$2
    run_case "$set:stitch:ours" "$jpgdir" "$cli" stitch .
    run_case "$set:stitch:vips" "$jpgdir" sh "$work/vips_stitch.sh"
    run_case "$set:stitch:pil" "$jpgdir" "$python" "$here/tools_pillow.py" stitch .
    run_case "$set:stitch:im" "$jpgdir" sh -c 'convert -quality 75 *.jpg -append mylongpic.jpg'
}

# The 5120 x 2880 JPEG files of the two wallpaper packages, installed when missing.
wallpapers() {
    local packages=(gnome-backgrounds plasma-workspace-wallpapers) missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "installing ${missing[*]} ..." >&2
        apt-get install -y --no-install-recommends "${missing[@]}" >&2
    fi
    dpkg -L "${packages[@]}" | grep -iE '\.jpe?g$' | sort | while read -r f; do
        [[ -f $f ]] || continue
        "$python" - "$f" <<'PY' && echo "$f"
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 2
while at + 9 < len(data) and data[at] == 0xFF:
    marker, length = data[at + 1], struct.unpack('>H', data[at + 2:at + 4])[0]
    if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
        height, width = struct.unpack('>HH', data[at + 5:at + 9])
        sys.exit(0 if (width, height) == (5120, 2880) else 1)
    at += 2 + length
sys.exit(1)
PY
    done
}

table() {
    local set=$1 what=$2 label=$3
    shift 3
    local peers=("$@") line
    printf '%-34s' "$label"
    for p in ours vips pil pool im; do
        if [[ " ${peers[*]} " == *" $p "* ]]; then
            printf ' %10s' "$(wall "$set:$what:$p")"
        else
            printf ' %10s' "-"
        fi
    done
    printf '\n%-34s' "  CPU (s)"
    for p in ours vips pil pool im; do
        [[ " ${peers[*]} " == *" $p "* ]] && printf ' %10s' "$(cpu "$set:$what:$p")" || printf ' %10s' "-"
    done
    printf '\n%-34s' "  peak memory (MiB)"
    for p in ours vips pil pool im; do
        [[ " ${peers[*]} " == *" $p "* ]] && printf ' %10s' $((peak_kb[$set:$what:$p] / 1024)) || printf ' %10s' "-"
    done
    printf '\n'
}

summary=()
for set in $sets; do
    mkdir -p "$work/$set/png" "$work/$set/jpg"
    pngdir=$work/$set/png
    if [[ $set == wallpapers ]]; then
        mapfile -t found < <(wallpapers)
        if ((${#found[@]} == 0)); then
            echo "no 5120 x 2880 JPEG wallpapers found; skipping that set" >&2
            continue
        fi
        for i in $(seq 0 11); do
            cp "${found[i % ${#found[@]}]}" "$work/$set/jpg/$(printf 'wall%02d.jpg' $((i + 1)))"
        done
        echo "12 wallpapers from ${#found[@]} files: ${found[*]}"
        canvas_kb=$((5120 * 2880 * 12 * 3 / 1024))
        stitch_label="stitch, 12 wallpapers (s)"
        pngdir=
    elif [[ $set == made ]]; then
        echo "making $pngs PNG files and $jpgs JPEG files of 1920 x 1080 ..."
        "$python" "$here/tools_make_pictures.py" "$work/$set/png" "$pngs" "$work/$set/jpg" "$jpgs"
        canvas_kb=$((1920 * 1080 * jpgs * 3 / 1024))
        batch_label="PNG to JPEG, $pngs files (s)"
        stitch_label="stitch, $jpgs files (s)"
    else
        if [[ -n ${PHOTOS:-} ]]; then
            cp "$PHOTOS"/png/*.png "$work/$set/png/"
            cp "$PHOTOS"/jpg/*.jpg "$work/$set/jpg/"
        else
            echo "making 16 photograph-like PNG files and 12 JPEG files of 5120 x 2880 ..."
            "$python" "$here/tools_make_photos.py" "$work/$set/png" "$work/$set/jpg" 12
        fi
        canvas_kb=$((5120 * 2880 * 12 * 3 / 1024))
        batch_label="PNG to JPEG, 16 photos (s)"
        stitch_label="stitch, 12 photos (s)"
    fi
    run_set "$set" "$pngdir" "$work/$set/jpg"
    summary+=("" "== $set ==")
    summary+=("$(printf '%-34s %10s %10s %10s %10s %10s' "" ours libvips Pillow "Pillow x2" ImageMagick)")
    if [[ -n $pngdir ]]; then
        summary+=("$(table "$set" batch "$batch_label" "${peers_batch[@]}")")
    fi
    summary+=("$(table "$set" stitch "$stitch_label" "${peers_stitch[@]}")")
    s=$(wall "$set:stitch:ours")
    if [[ -n $pngdir ]]; then
        b=$(wall "$set:batch:ours")
        summary+=("batch:  $(ratio "$(wall "$set:batch:vips")" "$b") x libvips (target 1.6), $(ratio "$(wall "$set:batch:pool")" "$b") x Pillow x2 (target 2), $(ratio "$(wall "$set:batch:pil")" "$b") x Pillow, $(ratio "$(wall "$set:batch:im")" "$b") x ImageMagick")
    fi
    summary+=("stitch: $(ratio "$(wall "$set:stitch:vips")" "$s") x libvips (target 1.5), $(ratio "$(wall "$set:stitch:pil")" "$s") x Pillow, $(ratio "$(wall "$set:stitch:im")" "$s") x ImageMagick")
    summary+=("stitch peak memory: $((peak_kb[$set:stitch:ours] / 1024)) MiB for a canvas of $((canvas_kb / 1024)) MiB: $(ratio "${peak_kb[$set:stitch:ours]}" "$canvas_kb") x (target 0.3); libvips $((peak_kb[$set:stitch:vips] / 1024)) MiB")
    rm -rf "$work/$set"
done
printf '%s\n' "${summary[@]}"
echo
echo "median of $runs runs; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (the wall-clock ratios need idle cores)"
