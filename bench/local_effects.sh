#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times each effect of the local engine on a 12-megapixel photograph (4000 x 3000, cut from one
# of Debian's wallpapers) against the nearest ImageMagick operator on the same file, both from
# file to PNG file, and prints the table. Target: every local effect at least 2x as fast.
#
#   bench/local_effects.sh [build-dir]     (default: build/ beside bench/; built when missing)
#
# Environment: RUNS (3, the best run of each counts).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
runs=${RUNS:-3}

if [ ! -x "$build/src/quillmere" ]; then
    BUILD_DIR="$build" "$root/scripts/build" >/dev/null
fi
program=$build/src/quillmere

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_photo=$("$here/wallpaper_photo.sh" nature/Garden.jpg)
photo=$work/photo.jpg
convert "$source_photo" -resize 4000x3000^ -gravity center -extent 4000x3000 -quality 92 "$photo"
echo "photograph: $(identify -format '%w x %h' "$photo") from $source_photo"

# ImageMagick with its caps lifted for these runs (bench/magick/policy.xml says why).
export MAGICK_CONFIGURE_PATH=$here/magick

# The workbench with an empty settings file of its own and no credential store: what a person
# without keys gets.
export QUILLMERE_CONFIG=$work/quillmere.ini
export DBUS_SESSION_BUS_ADDRESS=disabled:

# effect | the workbench's arguments | ImageMagick's nearest operator
cases=(
    "dehaze|dehaze|-auto-level -modulate 100,115"
    "denoise|denoise|-enhance"
    "colour|colour|-sigmoidal-contrast 3x50% -modulate 100,120"
    "sharpen|sharpen|-unsharp 0x2+0.8+0.016"
    "enlarge|enlarge|-filter Lanczos -resize 200% -unsharp 0x1+0.5"
    "pencil|pencil|-colorspace gray -sketch 0x20+120"
    "cartoon|cartoon|-paint 4"
    "inpaint|inpaint --region 1700,1200,2300,1700|-region 600x500+1700+1200 -blur 0x20"
    "docclean|docclean|( +clone -blur 0x30 ) +swap -compose divide -composite -level 12%,88%"
)

declare -A ours theirs
seconds() {
    local log=$work/time.log
    /usr/bin/time -f "%e" -o "$log" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    cat "$log"
}
keep_best() {
    local -n table=$1
    if [[ -z ${table[$2]:-} ]] || awk -v a="$3" -v b="${table[$2]}" 'BEGIN { exit !(a < b) }'; then
        table[$2]=$3
    fi
}

for round in $(seq "$runs"); do
    echo "round $round of $runs ..."
    for c in "${cases[@]}"; do
        IFS='|' read -r name args magick <<<"$c"
        rm -rf "$work/out"
        mkdir -p "$work/out"
        # shellcheck disable=SC2086
        keep_best ours "$name" "$(seconds "$program" apply $args "$photo" -o "$work/out" --engine local)"
        # shellcheck disable=SC2086
        keep_best theirs "$name" "$(seconds convert "$photo" $magick "$work/out/magick.png")"
    done
done

printf '\n%-10s %12s %14s %8s\n' effect "ours (s)" "ImageMagick (s)" ratio
worst=""
for c in "${cases[@]}"; do
    IFS='|' read -r name _ magick <<<"$c"
    r=$(awk -v a="${theirs[$name]}" -v b="${ours[$name]}" 'BEGIN { printf "%.2f", a / b }')
    printf '%-10s %12s %14s %7sx   convert %s\n' "$name" "${ours[$name]}" "${theirs[$name]}" "$r" "$magick"
    if [[ -z $worst ]] || awk -v a="$r" -v b="$worst" 'BEGIN { exit !(a < b) }'; then
        worst=$r
    fi
done
echo
echo "slowest ratio: ${worst}x (target 2.0); both from JPEG to PNG, $(nproc) cores"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (the wall-clock ratios need idle cores)"
