#!/usr/bin/env bash
# Sets everything up, builds, and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build"

bin="$root/build/bin"
if [ -x "$bin/zandrel" ]; then
    cd "$bin"
    exec ./zandrel
fi
echo "Gebaut. Noch gibt es kein Programm zu starten; die Tests laufen mit: scripts/test.sh"
