#!/usr/bin/env bash
# Configures and builds the tree into build/ (or the directory given as $1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
jobs="${ZANDREL_JOBS:-$(nproc)}"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
# The distribution's hardening, as the Debian package is built (fortified functions, stack
# protector, relro with immediate binding), so the tests run the programs the package ships and
# the package test can take this tree as it is. A sanitizer build goes without: it instruments
# the same functions itself.
flags=()
if command -v dpkg-buildflags >/dev/null && [[ " $* " != *" -DZANDREL_SANITIZE=ON "* ]]; then
    get() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
    flags=(-DCMAKE_C_FLAGS="$(get CPPFLAGS) $(get CFLAGS)"
        -DCMAKE_CXX_FLAGS="$(get CPPFLAGS) $(get CXXFLAGS)"
        -DCMAKE_EXE_LINKER_FLAGS="$(get LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(get LDFLAGS)")
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANDREL_WERROR="$werror" "${flags[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
