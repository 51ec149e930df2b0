#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the path of a real photograph from Debian's MATE wallpaper package, installing the
# package first when it is missing (only the benchmark and the documentation crops need it).
#
#   bench/wallpaper_photo.sh [name]      (default: abstract/Elephants_5640x3172.jpg)
set -euo pipefail
name=${1:-abstract/Elephants_5640x3172.jpg}
photo=/usr/share/backgrounds/mate/$name
if [ ! -f "$photo" ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "installing mate-backgrounds for its photographs ..." >&2
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 mate-backgrounds >&2
fi
echo "$photo"
