#!/usr/bin/env bash
# npm_registry_guard.sh install <node dir> <npm> | run <node dir> <program> [argument...]
# install: npm installs the client library into <node dir>; where the registry cannot be
# reached it notes that and ends with 77, which ctest counts as skipped, naming the reason.
# run: runs the client test, or skips it with the same reason when the install could not.
set -uo pipefail
mode="$1" dir="$2"
shift 2
marker="$dir/registry-unreachable"
case "$mode" in
install)
    rm -f "$marker"
    log="$(mktemp)"
    trap 'rm -f "$log"' EXIT
    npm_config_cache="$dir/cache" npm_config_update_notifier=false npm_config_fetch_retries=1 \
        "$1" install --no-audit --no-fund --no-save >"$log" 2>&1
    rc=$?
    cat "$log"
    [ "$rc" -eq 0 ] && exit 0
    # Only a failed connection counts as an unreachable registry; any other failure stays one.
    unreachable='ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH'
    if grep -m1 -E "$unreachable" "$log" >"$marker"; then
        echo "SKIPPED: the npm registry cannot be reached ($(cat "$marker")); the client-library test needs it"
        exit 77
    fi
    rm -f "$marker"
    exit "$rc"
    ;;
run)
    if [ -f "$marker" ]; then
        echo "SKIPPED: the npm registry could not be reached when the client library was to be installed ($(cat "$marker"))"
        exit 77
    fi
    exec "$@"
    ;;
esac
echo "usage: $0 install|run <node dir> ..." >&2
exit 2
