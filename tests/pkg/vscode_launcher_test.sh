#!/usr/bin/env bash
# The editor extension's launcher starts the adapter ZANDREL_DAP names, else zandrel-dap from
# PATH, else one beside the extension's folder; without any it says so and ends with 127.
# Argument: the source tree.
set -uo pipefail
launcher_src="$1/editors/vscode/bin/zandrel-dap"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# An extension folder inside a program folder, and adapters that name themselves.
mkdir -p "$tmp/prog/ext/bin" "$tmp/path" "$tmp/env"
cp "$launcher_src" "$tmp/prog/ext/bin/zandrel-dap"
fake() { printf '#!/bin/sh\necho "%s $*"\n' "$2" >"$1" && chmod +x "$1"; }
fake "$tmp/path/zandrel-dap" path
fake "$tmp/env/adapter" env
fake "$tmp/prog/zandrel-dap" beside
launcher="$tmp/prog/ext/bin/zandrel-dap"
base="/usr/bin:/bin"

fails=0
expect() { # expect <what> <wanted output> <wanted exit code> <env...>
    out="$(env -i "${@:4}" sh "$launcher" --port 0 2>&1)"
    rc=$?
    if [ "$out" = "$2" ] && [ "$rc" -eq "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: \"$out\" exit $rc (expected \"$2\" exit $3)"
        fails=$((fails + 1))
    fi
}
expect "ZANDREL_DAP first" "env --port 0" 0 PATH="$tmp/path:$base" ZANDREL_DAP="$tmp/env/adapter"
expect "then PATH" "path --port 0" 0 PATH="$tmp/path:$base"
# The launcher's own folder on PATH is no adapter.
expect "the launcher itself on PATH is skipped" "beside --port 0" 0 \
    PATH="$tmp/prog/ext/bin:$base"
expect "then beside the extension's folder" "beside --port 0" 0 PATH="$base"
rm "$tmp/prog/zandrel-dap"
expect "none: a message and 127" \
    "zandrel-dap nicht gefunden: weder ZANDREL_DAP noch PATH noch $tmp/prog/zandrel-dap" 127 \
    PATH="$base"
[ "$fails" -eq 0 ]
