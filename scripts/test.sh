#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the full build, then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ZANDREL_JOBS:-$(nproc)}"

bash "$root/scripts/deps.sh"

echo "== Build"
bash "$root/scripts/build.sh" "$root/build"
echo "== Tests"
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure --timeout 600

echo "== Unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" "$root/build-asan" -DZANDREL_SANITIZE=ON -DZANDREL_CORE_ONLY=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" -j "$jobs" -L unit --output-on-failure --timeout 600
