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

# Runs a command in a fresh copy of a picture folder; prints the best wall-clock seconds, the
# largest peak resident KiB and the CPU seconds of the best run. The machine's other load shows
# in the wall clock only, so the CPU seconds tell how much of a ratio is the second core.
measure() {
    local source=$1
    shift
    local best_s="" best_kb="" best_cpu=""
    for _ in $(seq "$runs"); do
        rm -rf "$work/run"
        cp -r "$source" "$work/run"
        sync
        local log=$work/time.log
        (cd "$work/run" && /usr/bin/time -f "%e %M %U %S" -o "$log" "$@" >/dev/null)
        read -r s kb user sys <"$log"
        if [[ -z $best_s ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
            best_s=$s
            best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        fi
        if [[ -z $best_kb ]] || ((kb > best_kb)); then
            best_kb=$kb
        fi
    done
    echo "$best_s $best_kb $best_cpu"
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
# use, so the three do the same work.
read -r our_conv our_conv_kb our_conv_cpu < <(measure "$work/png" "$cli" convert .)
read -r pil_conv pil_conv_kb pil_conv_cpu < <(measure "$work/png" "$python" "$here/tools_pillow.py" convert .)
read -r im_conv im_conv_kb im_conv_cpu < <(measure "$work/png" sh -c 'mogrify -quality 75 -format jpg *.png')

read -r our_st our_st_kb our_st_cpu < <(measure "$work/jpg" "$cli" stitch .)
read -r pil_st pil_st_kb pil_st_cpu < <(measure "$work/jpg" "$python" "$here/tools_pillow.py" stitch .)
read -r im_st im_st_kb im_st_cpu < <(measure "$work/jpg" sh -c 'convert -quality 75 *.jpg -append mylongpic.jpg')

canvas_kb=$((1920 * 1080 * jpgs * 3 / 1024))

printf '\n%-34s %10s %10s %10s\n' "" "ours" "Pillow" "ImageMagick"
printf '%-34s %10s %10s %10s\n' "PNG to JPEG, $pngs files (s)" "$our_conv" "$pil_conv" "$im_conv"
printf '%-34s %10s %10s %10s\n' "  CPU (s)" "$our_conv_cpu" "$pil_conv_cpu" "$im_conv_cpu"
printf '%-34s %10s %10s %10s\n' "  peak memory (MiB)" $((our_conv_kb / 1024)) $((pil_conv_kb / 1024)) $((im_conv_kb / 1024))
printf '%-34s %10s %10s %10s\n' "stitch, $jpgs files (s)" "$our_st" "$pil_st" "$im_st"
printf '%-34s %10s %10s %10s\n' "  CPU (s)" "$our_st_cpu" "$pil_st_cpu" "$im_st_cpu"
printf '%-34s %10s %10s %10s\n' "  peak memory (MiB)" $((our_st_kb / 1024)) $((pil_st_kb / 1024)) $((im_st_kb / 1024))
echo
echo "batch:  $(ratio "$pil_conv" "$our_conv") x as fast as Pillow, $(ratio "$im_conv" "$our_conv") x as fast as ImageMagick (target 1.5)"
echo "stitch: $(ratio "$pil_st" "$our_st") x as fast as Pillow, $(ratio "$im_st" "$our_st") x as fast as ImageMagick (target 1.0)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (the ratios need idle cores)"
echo "stitch peak memory: $((our_st_kb / 1024)) MiB for a canvas of $((canvas_kb / 1024)) MiB (1920 x $((1080 * jpgs)) RGB): $(ratio "$our_st_kb" "$canvas_kb") x (target 1.3)"
