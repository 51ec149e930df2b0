#!/usr/bin/env bash
# Times the batch PNG to JPEG conversion and the vertical stitch of the workbench against the same
# work done with Pillow and with ImageMagick, on pictures this script makes itself, and reports
# the ratios and the stitch's peak memory against the size of its canvas.
#
#   bench/tools_bench.sh [build-dir]       (default: build-bench-tools beside bench/)
#
# Environment: PNGS (64), JPGS (30), RUNS (5, the best run of each counts).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench-tools}
pngs=${PNGS:-64}
jpgs=${JPGS:-30}
runs=${RUNS:-5}
python=/usr/bin/python3

cmake -S "$here/tools" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tools_cli -j2 >/dev/null
cli=$build/tools_cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/png" "$work/jpg"
echo "making $pngs PNG files and $jpgs JPEG files of 1920 x 1080 in $work ..."
"$python" "$here/tools_make_pictures.py" "$work/png" "$pngs" "$work/jpg" "$jpgs"

declare -A best_s best_kb best_cpu

# Runs one case in a fresh copy of a picture folder and keeps, per case, the best wall-clock
# seconds with the CPU seconds of that run, and the largest peak resident KiB. Other load on the
# machine shows in the wall clock only; the CPU seconds tell how much of a ratio is the second
# core.
run_case() {
    local key=$1 source=$2
    shift 2
    rm -rf "$work/run"
    cp -r "$source" "$work/run"
    sync
    local log=$work/time.log
    (cd "$work/run" && /usr/bin/time -f "%e %M %U %S" -o "$log" "$@" >/dev/null)
    local s kb user sys
    read -r s kb user sys <"$log"
    if [[ -z ${best_s[$key]:-} ]] || awk -v a="$s" -v b="${best_s[$key]}" 'BEGIN { exit !(a < b) }'; then
        best_s[$key]=$s
        best_cpu[$key]=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    fi
    if [[ -z ${best_kb[$key]:-} ]] || ((kb > best_kb[$key])); then
        best_kb[$key]=$kb
    fi
}

# Debian's ImageMagick policy caps a side at 16K pixels and memory at 256 MiB, which the stitched
# canvas exceeds; a policy of our own raises the caps for these runs only.
mkdir -p "$work/magick"
cat >"$work/magick/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH=$work/magick

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# ImageMagick's default JPEG quality for PNG input is 92; 75 is what the workbench and Pillow
# use, so the three do the same work. The tools take turns in every round, so a burst of other
# load hits them alike.
for round in $(seq "$runs"); do
    echo "round $round of $runs ..."
    run_case our_conv "$work/png" "$cli" convert .
    run_case pil_conv "$work/png" "$python" "$here/tools_pillow.py" convert .
    run_case im_conv "$work/png" sh -c 'mogrify -quality 75 -format jpg *.png'
    run_case our_st "$work/jpg" "$cli" stitch .
    run_case pil_st "$work/jpg" "$python" "$here/tools_pillow.py" stitch .
    run_case im_st "$work/jpg" sh -c 'convert -quality 75 *.jpg -append mylongpic.jpg'
done

canvas_kb=$((1920 * 1080 * jpgs * 3 / 1024))

row() {
    local label=$1 what=$2 key=$3 scale=${4:-1}
    local ours=${what}[our_$key] pil=${what}[pil_$key] im=${what}[im_$key]
    if ((scale > 1)); then
        printf '%-30s %10s %10s %12s\n' "$label" $((${!ours} / scale)) $((${!pil} / scale)) $((${!im} / scale))
    else
        printf '%-30s %10s %10s %12s\n' "$label" "${!ours}" "${!pil}" "${!im}"
    fi
}

printf '\n%-30s %10s %10s %12s\n' "" "ours" "Pillow" "ImageMagick"
row "PNG to JPEG, $pngs files (s)" best_s conv
row "  CPU (s)" best_cpu conv
row "  peak memory (MiB)" best_kb conv 1024
row "stitch, $jpgs files (s)" best_s st
row "  CPU (s)" best_cpu st
row "  peak memory (MiB)" best_kb st 1024
echo
echo "batch:  $(ratio "${best_s[pil_conv]}" "${best_s[our_conv]}") x as fast as Pillow, $(ratio "${best_s[im_conv]}" "${best_s[our_conv]}") x as fast as ImageMagick (target 1.5)"
echo "stitch: $(ratio "${best_s[pil_st]}" "${best_s[our_st]}") x as fast as Pillow, $(ratio "${best_s[im_st]}" "${best_s[our_st]}") x as fast as ImageMagick (target 1.0)"
echo "stitch peak memory: $((best_kb[our_st] / 1024)) MiB for a canvas of $((canvas_kb / 1024)) MiB (1920 x $((1080 * jpgs)) RGB): $(ratio "${best_kb[our_st]}" "$canvas_kb") x (target 1.3)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (the wall-clock ratios need idle cores)"
