#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built application as a new user would, on a virtual X display, checks that its
# window appears with the title "Paginor", closes it the way a user does, and checks that
# config.ini then holds the six settings. Exits 77 (skipped) without Xvfb.
#   smoke_start.sh PAGINOR_EXECUTABLE X11CLOSEWINDOW_EXECUTABLE
set -u
app=$1
closer=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A copy in a folder of its own keeps config.ini out of the build tree.
cp "$app" "$work/paginor"

display=""
for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$display" ] || { echo "could not start Xvfb"; cat "$work/xvfb.log"; exit 1; }

export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" HOME="$work"
unset QT_QPA_PLATFORMTHEME
"$work/paginor" &
app_pid=$!

"$closer" Paginor 30 || { kill "$app_pid" 2>/dev/null; exit 1; }

status=""
for _ in $(seq 300); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"
        status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || { echo "the application did not close"; kill "$app_pid"; exit 1; }
[ "$status" -eq 0 ] || { echo "the application exited with $status"; exit 1; }

ini="$work/config.ini"
[ -f "$ini" ] || { echo "no config.ini after a normal close"; exit 1; }
for key in LastDirectory AutoSelect FastPreview DisplayDpi DisplayHeight DisplayWidth; do
    grep -q "^$key=" "$ini" || { echo "config.ini lacks $key"; cat "$ini"; exit 1; }
done
echo "window appeared, closed normally, config.ini holds the six keys"
