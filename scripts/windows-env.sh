# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by test-windows and smoke-windows: a private Xvfb and the build's own Wine prefix, and
# the paths under which Wine finds the cross build's DLLs and Qt's plugins. Expects $build.
# shellcheck shell=bash

# shellcheck source=/dev/null
. "$build/windows-runtime.env"

windows_xvfb_pid=""
windows_env_cleanup() {
    [ -n "$windows_xvfb_pid" ] && kill "$windows_xvfb_pid" 2>/dev/null || true
    # The prefix's wineserver (and the services it started) ends with the run.
    wineserver -k 2>/dev/null || true
}
trap windows_env_cleanup EXIT

for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        windows_xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        break
    fi
done
if [ -z "$windows_xvfb_pid" ]; then
    echo "no free X display in :150-:199" >&2
    exit 1
fi

# No Mono or Gecko (nothing here needs .NET or a browser engine), no menu entries written into
# the host's desktop, no debug chatter.
export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi
# A crashing test ends at once instead of waiting on Wine's debugger until ctest's timeout.
if ! grep -q '"Debugger"=""' "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
    wineserver -w
fi

# Unix paths as Wine sees them on its Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# It and the DLL path below reach scripts/smoke-windows when test-windows runs it.
export -f winpath
export wine_dll_path=""
IFS=':' read -r -a windows_dll_dirs <<<"$QUILLMERE_WINDOWS_DLL_DIRS"
for d in "${windows_dll_dirs[@]}"; do
    wine_dll_path="${wine_dll_path:+$wine_dll_path;}$(winpath "$d")"
done
# One wineserver for the whole run instead of one per program, with Wine's services started
# now rather than by the first test (which would wait for them).
wineserver -p
wineboot >/dev/null 2>&1 || true
