#!/usr/bin/env bash
# Renders the main window, its menus, dialogs and message boxes to PNG files, offscreen:
#   scripts/screenshots.sh [build directory] [scene ...]
# The pictures land in <build directory>/screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    bash "$root/scripts/build.sh" "$build"
fi
cmake --build "$build" --target zandrel_shots
mkdir -p "$build/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tests/zandrel_shots" "$build/screenshots" "$@"
