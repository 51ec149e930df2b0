#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the before/after crops of docs/local-engine/: each local effect run by the command line
# on a real photograph from Debian's MATE wallpapers, the same part of the picture cut from the
# source (left) and the result (right), saved as a small JPEG.
#
#   bench/local_engine_docs.sh [build-dir]   (default: build/ beside bench/)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
program=$build/src/quillmere
docs=$root/docs/local-engine
[ -x "$program" ] || BUILD_DIR="$build" "$root/scripts/build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLMERE_CONFIG=$work/quillmere.ini
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$docs"

# name | photograph | width to scale it to | the crop shown (WxH+X+Y) | extra arguments
cases=(
    "dehaze|nature/Storm.jpg|1280|480x320+400+100|"
    "denoise|nature/Garden.jpg|1280|480x320+560+60|"
    "colour|nature/Dune.jpg|1280|480x320+400+300|"
    "sharpen|nature/TwoWings.jpg|1280|480x320+420+360|"
    "enlarge|nature/Garden.jpg|1280|240x160+760+180|--enlarge plain"
    "pencil|nature/Garden.jpg|1280|480x320+520+40|"
    "cartoon|nature/Garden.jpg|1280|480x320+520+40|"
    "inpaint|nature/LadyBird.jpg|1280|480x320+640+260|--region 812,340,968,500"
    "docclean|nature/Wood.jpg|1280|480x320+400+300|"
)

for c in "${cases[@]}"; do
    IFS='|' read -r name photo width crop extra <<<"$c"
    source=$("$here/wallpaper_photo.sh" "$photo")
    input=$work/$name.png
    convert "$source" -resize "${width}x" "$input"
    if [ "$name" = denoise ]; then
        # The wallpaper is clean; the noise of a dim indoor shot is added to show the effect.
        convert "$input" -attenuate 0.6 +noise Gaussian "$input"
    fi
    # shellcheck disable=SC2086
    "$program" apply "$name" "$input" -o "$work/out" --engine local $extra >/dev/null
    result=$(ls "$work/out/$name"-*本地.png)
    if [ "$name" = enlarge ]; then
        # The same part of the picture: the source shown at twice its size, pixel for pixel.
        IFS='x+' read -r w h x y <<<"$crop"
        convert "$input" -crop "$crop" +repage -filter point -resize 200% "$work/before.png"
        convert "$result" -crop "$((2 * w))x$((2 * h))+$((2 * x))+$((2 * y))" +repage "$work/after.png"
    else
        convert "$input" -crop "$crop" +repage "$work/before.png"
        convert "$result" -crop "$crop" +repage "$work/after.png"
    fi
    convert "$work/before.png" "$work/after.png" -colorspace sRGB -type TrueColor +append \
        -strip -quality 80 "$docs/$name.jpg"
    echo "$docs/$name.jpg  ($photo)"
done
