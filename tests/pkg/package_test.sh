#!/usr/bin/env bash
# The Debian package as a distribution builds it: dpkg-buildpackage makes the source package and
# the binary packages from a copy of the source tree, taking the build tree given as it is built
# (debian/rules with ZANDREL_PREBUILT), so nothing is compiled again. The packages are inspected
# with dpkg-deb and lintian, the programs' hardening and the build path checked, the package
# installed with dpkg into a root of its own, run from there (the installed session of the
# autopkgtest among it), and removed again. Everything happens in one temporary directory.
# Arguments: source tree, build directory, version, the build's bin directory, version time.
set -uo pipefail
source_dir="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
version="$3"
bin="$4"
when="$5"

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

for tool in dpkg-buildpackage dh dpkg-deb dpkg lintian appstreamcli desktop-file-validate file \
    readelf python3; do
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

# ---- build: the source package and the binary packages, twice from two copies in other
# places, which must give the same bytes
arch="$(dpkg --print-architecture)"
build_packages() { # build_packages <dir>
    mkdir -p "$1"
    bash "$source_dir/packaging/prepare_source.sh" "$source_dir" "$1/zandrel-$version" \
        "$version" "$when" &&
        (cd "$1/zandrel-$version" &&
            ZANDREL_PREBUILT="$build" dpkg-buildpackage -us -uc) >"$1/build.log" 2>&1
}
for n in 1 2; do
    if ! build_packages "$tmp/out$n"; then
        cat "$tmp/out$n/build.log"
        echo "FAILED: dpkg-buildpackage"
        exit 1
    fi
done
out="$tmp/out1"
deb="$out/zandrel_${version}_${arch}.deb"
dbgsym="$out/zandrel-dbgsym_${version}_${arch}.deb"
changes="$out/zandrel_${version}_${arch}.changes"
check "dpkg-buildpackage made $(basename "$deb")" test -f "$deb"
[ -f "$deb" ] || exit 1
check "and the debug symbols in $(basename "$dbgsym")" test -f "$dbgsym"
check "and the source package zandrel_${version}.dsc" test -f "$out/zandrel_${version}.dsc"
for f in "$(basename "$deb")" "$(basename "$dbgsym")" "zandrel_${version}.tar.xz"; do
    check "two builds in two places give the same $f" cmp "$out/$f" "$tmp/out2/$f"
done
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
sdcc="$(dpkg-query -f '${source:Package} (= ${source:Version})' -W sdcc-libraries)"
check "Built-Using names SDCC, whose runtime the examples hold ($(field Built-Using))" \
    test "$(field Built-Using)" = "$sdcc"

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
# The editor extension, where the build could pack it, with the version and licence.
if [ -f "$build/packaging/zandrel-debug.vsix" ]; then
    vsix=usr/share/zandrel/zandrel-debug.vsix
    check "the package holds $vsix" grep -qx "$vsix" <<<"$listing"
    manifest="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./$vsix" | python3 -c '
import io, json, sys, zipfile
m = json.load(zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())).open("extension/package.json"))
print(m["version"], m["license"])')"
    check "the extension carries version and licence ($manifest)" \
        test "$manifest" = "$(sed -E 's/^([0-9]+\.[0-9]+)([^.0-9]|$)/\1.0\2/; s/~/-/g' <<<"$version") MIT"
else
    echo "skipped: the extension's check, the build has no zandrel-debug.vsix (no vsce)"
fi
check "the README in /usr/share/doc/zandrel" grep -qE "^usr/share/doc/zandrel/README.md(.gz)?$" <<<"$listing"
check "no debug symbols in the package" bash -c '! grep -qE "usr/lib/debug|\.debug$" <<<"$0"' "$listing"
check "the debug symbols package holds them" \
    bash -c 'dpkg-deb -c "$0" | grep -qE "usr/lib/debug/\.build-id/.*\.debug$"' "$dbgsym"

# ---- the files as shipped: hardened programs, no path of the build in any file
unpacked="$tmp/unpacked"
dpkg-deb -x "$deb" "$unpacked"
for p in "$unpacked"/usr/bin/*; do
    name="$(basename "$p")"
    dynamic="$(readelf -d "$p")"
    symbols="$(readelf --dyn-syms -W "$p")"
    check "$name: position independent" grep -q "Flags:.*PIE" <<<"$dynamic"
    check "$name: relro with immediate binding" \
        bash -c 'readelf -lW "$0" | grep -q GNU_RELRO && grep -qE "BIND_NOW|Flags:.* NOW" <<<"$1"' \
        "$p" "$dynamic"
    check "$name: stack protector" grep -q "__stack_chk_fail" <<<"$symbols"
    check "$name: fortified functions" grep -qE "__[a-z_]+_chk(@| )" <<<"$symbols"
done
leaks="$(grep -rlF -e "$build" -e "$source_dir" "$unpacked" "$tmp/out1/zandrel-$version/debian/zandrel" \
    2>/dev/null | sed "s|^$tmp/||")"
check "no shipped file holds the path of the build or the sources (${leaks:-none})" test -z "$leaks"

# The copyright file names every module of SDCC's runtime that an installed example holds.
modules="$(awk '/^Libraries Linked/ { on = 1 } on && /\[ .*\.rel \]/ { gsub(/[][ ]|\.rel/, ""); print }' \
    "$unpacked"/usr/share/zandrel/examples/*.map | sort -u)"
copyright="$(cat "$unpacked/usr/share/doc/zandrel/copyright")"
unnamed=()
for m in $modules; do grep -qE "(^|[ ,(])$m([ ,.)]|$)" <<<"$copyright" || unnamed+=("$m"); done
check "the copyright file names all $(wc -w <<<"$modules") runtime modules the examples hold (missing: ${unnamed[*]:-none})" \
    test -n "$modules" -a ${#unnamed[@]} -eq 0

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

# zandrel(1) names every key of the menus, as the command table in src/frame gives them.
page="$(gzip -dc "$root/usr/share/man/man1/zandrel.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')"
keys="$(grep -rhoE '\b(Key|Ctrl|Shift)\(Qt::Key_[A-Z0-9]+\)' "$source_dir/src/frame" |
    sed -E 's/^Key\(Qt::Key_(.*)\)/\1/; s/^Ctrl\(Qt::Key_(.*)\)/Strg+\1/;
            s/^Shift\(Qt::Key_(.*)\)/Umschalt+\1/' | sort -u)"
unnamed=()
for key in $keys; do
    grep -qxF -- ".B $key" <<<"$page" || unnamed+=("$key")
done
check "zandrel(1) names all $(wc -w <<<"$keys") keys of the menus (missing: ${unnamed[*]:-none})" \
    test -n "$keys" -a ${#unnamed[@]} -eq 0
for page_name in zandrel-dap zandrel-board; do
    check "zandrel(1) points to $page_name(1)" grep -qF ".BR $page_name (1)" <<<"$page"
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

# ---- lintian (source and binary packages, every tag down to the pedantic ones; what remains
# is overridden with its reason in debian/) and AppStream
if ! lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" \
    >"$tmp/lintian.log" 2>&1; then
    cat "$tmp/lintian.log"
    check "lintian --pedantic reports nothing that is not overridden" false
else
    check "lintian --pedantic reports nothing that is not overridden" true
fi
check "desktop-file-validate accepts the menu entry" \
    desktop-file-validate "$root/usr/share/applications/org.zandrel.zandrel.desktop"
check "appstreamcli validate accepts the metainfo" \
    appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.zandrel.zandrel.metainfo.xml"

# The autopkgtest's session on the programs and examples installed there.
check "the installed session: board and adapter on the installed examples, with their names" \
    python3 "$source_dir/debian/tests/installed-session" "$root/usr/bin" \
    "$root/usr/share/zandrel/examples"

# Removing it leaves nothing of it behind, not even a directory.
remove_package() {
    dpkg_root -r zandrel >>"$tmp/dpkg.log" 2>&1 && [ -z "$(find "$root/usr" -mindepth 1)" ]
}
check "dpkg removes it without a trace" remove_package

echo "$((checks - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
