#!/usr/bin/env bash
# Configures and builds the tree into build/ (or the directory given as $1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
jobs="${ZANDREL_JOBS:-$(nproc)}"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANDREL_WERROR="$werror" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
