#!/usr/bin/env bash
# Runs a command on a virtual X screen with a private D-Bus session and an
# IBus daemon that offers the pinyin engine (ibus-libpinyin), the way a
# Chinese desktop types through IBus. The command gets DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, a private HOME and QT_IM_MODULE=ibus; every
# process started here is stopped by its id at the end. Each wait is
# bounded: a missing piece fails with a message, never hangs.
#   with_ibus.sh COMMAND [ARGUMENTS...]
set -uo pipefail

for tool in Xvfb dbus-daemon ibus-daemon ibus gsettings xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
if [ ! -x /usr/libexec/ibus-engine-libpinyin ]; then
    echo "FAIL: the pinyin engine is missing (package ibus-libpinyin)" >&2
    exit 1
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[$i]}"
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# waitFor SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds.
waitFor() {
    local seconds="$1" what="$2"
    shift 2
    local tries=$((seconds * 10))
    for ((n = 0; n < tries; n++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAIL: $what within $seconds s" >&2
    return 1
}

# A private home: IBus, dconf and Qt keep their files there, never in the
# user's own.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY GTK_IM_MODULE QT_IM_MODULES

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitFor 20 "Xvfb did not start" test -s "$work/display" || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A session bus of its own (gsettings and IBus talk over it).
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>"$work/bus.log" ||
    { echo "FAIL: dbus-daemon did not start: $(cat "$work/bus.log")" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$work/bus")"
pids+=("$(sed -n 2p "$work/bus")")

# The pinyin engine made deterministic: nothing learnt, no cloud, no
# suggestions; Chinese and simplified from the start.
schema=com.github.libpinyin.ibus-libpinyin.libpinyin
for key in dynamic-adjust remember-every-input enable-cloud-input emoji-candidate \
    english-candidate suggestion-candidate lua-extension fuzzy-pinyin auto-commit; do
    gsettings set "$schema" "$key" false 2>>"$work/gsettings.log"
done
for key in init-chinese init-simplified-chinese; do
    gsettings set "$schema" "$key" true 2>>"$work/gsettings.log"
done
gsettings set org.freedesktop.ibus.general preload-engines "['xkb:us::eng', 'libpinyin']" \
    2>>"$work/gsettings.log"
if [ -s "$work/gsettings.log" ]; then
    echo "FAIL: the engine's settings could not be made: $(cat "$work/gsettings.log")" >&2
    exit 1
fi

ibus-daemon --xim --panel=disable --emoji-extension=disable --replace >"$work/ibus.log" 2>&1 &
pids+=($!)
busReady() { ibus address 2>/dev/null | grep -q '^unix:'; }
waitFor 30 "ibus-daemon did not answer" busReady || { cat "$work/ibus.log" >&2; exit 1; }

export QT_IM_MODULE=ibus XMODIFIERS=@im=ibus QT_QPA_PLATFORM=xcb
"$@"
code=$?
if [ $code -ne 0 ] && [ -s "$work/ibus.log" ]; then
    echo "--- ibus-daemon said:" >&2
    cat "$work/ibus.log" >&2
fi
exit $code
