#!/usr/bin/env bash
# The check of the user's files: a settings file rewritten with other bytes, one created (Qt's
# too), a COMn link pointed elsewhere each fail the comparison; an untouched set passes.
set -u
cmake="$1"
script="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config"
mkdir -p "$dir/bin" "$XDG_CONFIG_HOME/zandrel"
check() { "$cmake" -DMODE="$1" -DBIN_DIR="$dir/bin" -DSNAPSHOT="$dir/snapshot" -P "$script" >/dev/null 2>&1; }
fail=0
expect() { # expect <want: pass|fail> <what> <change command>
    printf 'obj settings' >"$dir/bin/zandrel.cfg"
    rm -f "$XDG_CONFIG_HOME/zandrel/zandrel.cfg" "$XDG_CONFIG_HOME/QtProject.conf" "$dir/bin/COM1"
    ln -s /dev/null "$dir/bin/COM1"
    check record || { echo "record failed"; fail=1; return; }
    eval "$3"
    if check compare; then got=pass; else got=fail; fi
    if [ "$got" != "$1" ]; then echo "$2: expected $1, got $got"; fail=1; fi
}
expect pass "untouched" ":"
expect pass "rewritten with the same bytes" "printf 'obj settings' >'$dir/bin/zandrel.cfg'"
expect fail "rewritten" "printf 'xyz settings' >'$dir/bin/zandrel.cfg'"
expect fail "removed" "rm '$dir/bin/zandrel.cfg'"
expect fail "created in the user's config" "printf x >'$XDG_CONFIG_HOME/zandrel/zandrel.cfg'"
expect fail "Qt's settings created" "printf x >'$XDG_CONFIG_HOME/QtProject.conf'"
expect fail "link moved" "ln -sfn /dev/zero '$dir/bin/COM1'"
expect fail "link created" "ln -s /dev/null '$dir/bin/COM2'"
rm -f "$dir/bin/COM2"
exit $fail
