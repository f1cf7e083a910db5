#!/usr/bin/env bash
# zandrel checks its arguments before Qt needs a display: without one, an unknown argument gets
# the German message and exit code 2 instead of Qt's abort; Qt's own options and their values
# pass the check. Argument: the zandrel executable.
set -uo pipefail
zandrel="$(realpath "$1")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fails=0
# arguments | the argument refused
while IFS='|' read -r args refused; do
    # shellcheck disable=SC2086 # the arguments are words
    out="$(cd "$tmp" && timeout 20 "$zandrel" $args 2>&1)"
    rc=$?
    want="zandrel: unbekanntes Argument „${refused}“ (Hilfe mit --help)"
    if [ "$rc" -eq 2 ] && [ "$out" = "$want" ]; then
        echo "ok: zandrel $args"
    else
        echo "FAILED: zandrel $args: exit $rc, \"$out\" (expected 2, \"$want\")"
        fails=$((fails + 1))
    fi
done <<'CASES'
--bogus|--bogus
counter.hex|counter.hex
-platform offscreen --bogus|--bogus
--platform offscreen -style fusion -reverse -x|-x
-style=fusion -stylesheet x.qss -geometry 10x10 datei|datei
-platform|-platform
-reverse=1|-reverse=1
CASES
[ "$fails" -eq 0 ]
