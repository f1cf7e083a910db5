#!/usr/bin/env bash
# Renders the main window, its menus, dialogs and message boxes to PNG files:
#   scripts/screenshots.sh [--dark] [--font PT] [--scale F] [build directory] [scene ...]
# The pictures land in <build directory>/screenshots (with a look's suffix, such as
# screenshots-dunkel-11pt). Without a look they are rendered offscreen; with one on a private X
# server with openbox, where Qt takes the desktop's font and colours (scripts/shot_look.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/shot_look.sh
. "$root/scripts/shot_look.sh"
look_parse "$@"
set -- "${look_rest[@]}"
build="${1:-$root/build}"
shift || true

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    bash "$root/scripts/build.sh" "$build"
fi
cmake --build "$build" --target zandrel_shots
out="$build/screenshots$look_suffix"
mkdir -p "$out"
if [ -z "$look_suffix" ]; then
    QT_QPA_PLATFORM=offscreen "$build/tests/zandrel_shots" "$out" "$@"
    exit
fi

for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt: scripts/deps.sh ausführen" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-screenshots.XXXXXX")
xvfb_pid="" wm_pid=""
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb
look_apply "$work"
look_openbox
"$build/tests/zandrel_shots" "$out" "$@"
