#!/usr/bin/env bash
# Builds the package from the build tree given (no rebuild: CPack installs what is built),
# inspects it with dpkg-deb, installs it with dpkg into a root of its own and runs the programs
# from there, runs lintian, appstreamcli and desktop-file-validate, and removes it again.
# Everything happens in one temporary directory.
# Arguments: build directory, project version, the build's bin directory.
set -uo pipefail
build="$1"
version="$2"
bin="$3"

fails=0
checks=0
check() { # check <description> <command>...
    checks=$((checks + 1))
    if "${@:2}"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        fails=$((fails + 1))
    fi
}
contains() { grep -qF -- "$2" <<<"$1"; }

for tool in cpack dpkg-deb dpkg lintian appstreamcli desktop-file-validate file; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zandrel-package-XXXXXX")"
board_pid=""
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
# The programs run with a home and configuration folder of their own.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/xdg" XDG_DATA_HOME="$tmp/xdg-data"
export XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# ---- build
if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAILED: cpack"
    exit 1
fi
deb="$tmp/out/zandrel_${version}_$(dpkg --print-architecture).deb"
check "cpack made $(basename "$deb")" test -f "$deb"
[ -f "$deb" ] || exit 1

# ---- metadata
field() { dpkg-deb -f "$deb" "$1"; }
check "package name" test "$(field Package)" = zandrel
check "version" test "$(field Version)" = "$version"
check "architecture" test "$(field Architecture)" = "$(dpkg --print-architecture)"
depends="$(field Depends)"
# Computed from the binaries: the Qt widgets and the C library with their versions.
check "dependencies computed from the binaries ($depends)" \
    bash -c '[[ "$0" == *"libqt6widgets6 (>= "* && "$0" == *"libc6 (>= "* ]]' "$depends"
check "maintainer" bash -c '[[ "$0" == *"<"*"@"*">" ]]' "$(field Maintainer)"
check "synopsis and extended description" \
    bash -c '[ "$(wc -l <<<"$0")" -gt 3 ]' "$(field Description)"

# ---- contents
listing="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')"
expected=(usr/bin/zandrel usr/bin/zandrel-board usr/bin/zandrel-install
    usr/share/zandrel/k8031.sfr usr/share/zandrel/k8032.sfr usr/share/zandrel/k80535.sfr
    usr/share/zandrel/hinweise.wri usr/share/zandrel/zandrel
    usr/share/zandrel/examples/counter.hex usr/share/zandrel/examples/counter.asm
    usr/share/zandrel/examples/counter.map usr/share/zandrel/examples/counter.sym
    usr/share/zandrel/examples/sensor_log.cdb usr/share/zandrel/examples/sensor_log.map
    usr/share/zandrel/examples/sensor_log.rst usr/share/zandrel/examples/sensor_log.c
    usr/share/applications/org.zandrel.zandrel.desktop
    usr/share/metainfo/org.zandrel.zandrel.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/zandrel.svg
    usr/share/doc/zandrel/copyright usr/share/doc/zandrel/changelog.gz)
# Every monitor image the build made, whatever their number.
for image in "$bin"/mon*.hex; do
    expected+=("usr/share/zandrel/$(basename "$image")")
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zandrel.png")
done
missing=()
for path in "${expected[@]}"; do
    grep -qx -- "$path" <<<"$listing" || missing+=("$path")
done
check "package holds the programs, data, images, examples, desktop files (missing: ${missing[*]:-none})" \
    test ${#missing[@]} -eq 0
check "no debug symbols in the package" bash -c '! grep -qE "usr/lib/debug|\.debug$" <<<"$0"' "$listing"

# ---- installed by dpkg into a throw-away root (its libraries are the host's, so their
# packages are not in that root's database)
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# A path-exclude of the host (slim images drop manual pages and docs) must not apply here.
dpkg_root() {
    dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
        --path-include='*' "$@"
}
install_package() { dpkg_root -i "$deb" >"$tmp/dpkg.log" 2>&1; }
installed() { [ "$(dpkg-query --root="$root" -W -f='${Status}' zandrel)" = "install ok installed" ]; }
check "dpkg installs the package into the throw-away root" install_package
check "dpkg knows it as installed" installed
programs=()
for p in "$root"/usr/bin/*; do programs+=("$(basename "$p")"); done
for p in "${programs[@]}"; do
    check "$p is stripped" bash -c 'file -b "$0" | grep -q ", stripped"' "$root/usr/bin/$p"
    check "$p has a manual page" test -f "$root/usr/share/man/man1/$p.1.gz"
    out="$("$root/usr/bin/$p" --version 2>&1)"
    check "$p --version says \"$p $version\" (got \"$out\")" test "$out" = "$p $version"
    out="$("$root/usr/bin/$p" --help 2>&1)"
    check "$p --help shows its usage" contains "$out" "Aufruf: $p"
    # The manual page says what --help says: every long option of the one is in the other.
    page="$(gzip -dc "$root/usr/share/man/man1/$p.1.gz" | sed 's/\\-/-/g')"
    undocumented=()
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$out" | sort -u); do
        contains "$page" "$option" || undocumented+=("$option")
    done
    check "packaging/man/$p.1 names every option of $p --help (missing: ${undocumented[*]:-none})" \
        test ${#undocumented[@]} -eq 0
done

# zandrel itself starts from there with Qt (offscreen) and refuses what is no option of its own.
out="$("$root/usr/bin/zandrel" --kein-argument 2>&1)"
rc=$?
check "installed zandrel loads Qt and refuses an unknown argument (rc $rc)" \
    bash -c '[ "$0" -eq 2 ] && [[ "$1" == *"unbekanntes Argument „--kein-argument“"* ]]' "$rc" "$out"

# A batch run of an installed example: the table's sum lands in 30h, its copy at 40h.
out="$("$root/usr/bin/zandrel-board" --batch="$root/usr/share/zandrel/examples/counter.hex" \
    --start=8000 --cycles=3000 2>&1)"
rc=$?
check "zandrel-board --batch runs the installed counter example (rc $rc)" \
    bash -c '[ "$0" -eq 0 ] && grep -qx "30: 57 00.*" <<<"$1" &&
             grep -qx "40: 01 02 03 05 08 0D 15 22 .*" <<<"$1"' "$rc" "$out"

# The installed board takes its monitor from usr/share/zandrel and puts COM1 into the user's
# configuration folder, where an installed zandrel looks for it.
"$root/usr/bin/zandrel-board" --unthrottled >"$tmp/board.out" 2>&1 &
board_pid=$!
link="$XDG_CONFIG_HOME/zandrel/COM1"
for _ in $(seq 100); do
    [ -L "$link" ] && break
    sleep 0.1
done
check "installed board links COM1 in \$XDG_CONFIG_HOME/zandrel" test -L "$link"
check "installed board loads $root/usr/share/zandrel/mon5124.hex" \
    grep -qF "mit $root/usr/share/zandrel/mon5124.hex bei 2400 Baud" "$tmp/board.out"
kill -TERM "$board_pid"
wait "$board_pid"
board_pid=""
check "board ends and removes its link" test ! -e "$link"

# ---- lintian and AppStream
if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1; then
    cat "$tmp/lintian.log"
    check "lintian reports no errors or warnings" false
else
    check "lintian reports no errors or warnings" true
fi
check "desktop-file-validate accepts the menu entry" \
    desktop-file-validate "$root/usr/share/applications/org.zandrel.zandrel.desktop"
check "appstreamcli validate accepts the metainfo" \
    appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.zandrel.zandrel.metainfo.xml"

# Removing it leaves nothing of it behind, not even a directory.
remove_package() {
    dpkg_root -r zandrel >>"$tmp/dpkg.log" 2>&1 && [ -z "$(find "$root/usr" -mindepth 1)" ]
}
check "dpkg removes it without a trace" remove_package

echo "$((checks - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
