#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package tested the way Debian does, from the sources alone:
#   scripts/debian_root_test.sh [WORK_DIR]      (as root; default: a new directory under /var/tmp)
# 1. a fresh bookworm root made by debootstrap, from the mirror this machine's apt uses;
# 2. the build dependencies installed there by apt from debian/control;
# 3. the source package (packaging/prepare_source.sh) built there by dpkg-buildpackage twice, in
#    two directories under two time zones, and the two results compared byte for byte;
# 4. the package installed with apt without Recommends, the autopkgtest run on it, the package
#    purged (nothing of it may stay), then installed again with Recommends, tested, purged.
# It takes about half an hour and a few GB in WORK_DIR, which it removes at the end unless
# KEEP=1. ctest runs it as the test package_debian_root (label pkg-root) in a build configured
# with -DZANDREL_DEBIAN_ROOT_TEST=ON.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
suite="${SUITE:-bookworm}"
jobs="${ZANDREL_JOBS:-4}"

[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot)" >&2; exit 1; }
for tool in debootstrap chroot mount cmake; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install debootstrap)" >&2; exit 1; }
done
# The mirror of this machine's apt sources, deb822 or one-line.
mirror="$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1 || true)"
if [ -z "$mirror" ]; then
    mirror="$(awk '$1 == "deb" && $0 !~ /security/ { print ($2 ~ /^\[/ ? $3 : $2); exit }' \
        /etc/apt/sources.list 2>/dev/null || true)"
fi
[ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources.list(.d)" >&2; exit 1; }

work="${1:-$(mktemp -d /var/tmp/zandrel-debian-root-XXXXXX)}"
root="$work/root"
[ ! -e "$root" ] || { echo "$root exists already: give a new WORK_DIR" >&2; exit 1; }
mkdir -p "$work"
mounted=()
finish() {
    local rc=$?
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
    if [ "${KEEP:-0}" != 1 ]; then rm -rf "$work"; else echo "kept: $work"; fi
    exit "$rc"
}
trap finish EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
step() { echo "== $*"; }

versions="$(cmake -DPROJECT_SOURCE_DIR="$src" -P "$src/cmake/ZandrelVersion.cmake")"
version="$(sed -n 's/^ZANDREL_VERSION=//p' <<<"$versions")"
version_time="$(sed -n 's/^ZANDREL_VERSION_DATE=//p' <<<"$versions")"
arch="$(dpkg --print-architecture)"
step "zandrel $version on a fresh $suite root from $mirror, in $work"

step "debootstrap"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; exit 1; }
for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
in_root apt-get update -qq

step "build dependencies from debian/control"
bash "$src/packaging/prepare_source.sh" "$src" "$root/build/a/zandrel-$version" "$version" \
    "$version_time"
in_root apt-get install -y -qq --no-install-recommends build-essential fakeroot >/dev/null
in_root apt-get build-dep -y -qq "/build/a/zandrel-$version" >"$work/build-dep.log" 2>&1 ||
    { tail -n 30 "$work/build-dep.log"; exit 1; }

step "two builds in two places"
mkdir -p "$root/srv/elsewhere/b"
cp -a "$root/build/a/zandrel-$version" "$root/srv/elsewhere/b/"
build() { # build <dir> <time zone>
    in_root sh -c "cd '$1/zandrel-$version' && TZ='$2' DEB_BUILD_OPTIONS='parallel=$jobs' \
        dpkg-buildpackage -us -uc" >"$root$1/build.log" 2>&1 ||
        { tail -n 40 "$root$1/build.log"; exit 1; }
}
build /build/a UTC
build /srv/elsewhere/b Pacific/Kiritimati
different=0
for f in "zandrel_${version}_${arch}.deb" "zandrel-dbgsym_${version}_${arch}.deb" \
    "zandrel_${version}.tar.xz"; do
    if cmp -s "$root/build/a/$f" "$root/srv/elsewhere/b/$f"; then
        echo "ok: $f is the same in both builds"
    else
        echo "FAILED: $f differs between the builds (diffoscope shows where)"
        different=1
    fi
done
[ "$different" -eq 0 ]

# install_and_test <apt options...>: installs the package with apt, runs the autopkgtest on it,
# purges it and checks that nothing of it stays.
install_and_test() {
    in_root apt-get install -y -qq "$@" "/build/a/zandrel_${version}_${arch}.deb" >/dev/null
    in_root dpkg-query -L zandrel | sort >"$work/files"
    in_root zandrel --version
    in_root sh -c "cd /build/a/zandrel-$version && debian/tests/installed-session"
    in_root apt-get purge -y -qq zandrel >/dev/null
    in_root apt-get autoremove --purge -y -qq >/dev/null
    left=""
    while read -r f; do
        if [ -f "$root$f" ] || [ -L "$root$f" ]; then left="$left $f"; fi
    done <"$work/files"
    [ -z "$left" ] || { echo "FAILED: purge left$left"; exit 1; }
    ! in_root dpkg-query -W zandrel >/dev/null 2>&1 || { echo "FAILED: still known to dpkg"; exit 1; }
    echo "ok: installed, tested and purged without a trace ($*)"
}
step "without Recommends"
in_root apt-get install -y -qq --no-install-recommends python3 >/dev/null
install_and_test --no-install-recommends
step "with Recommends"
install_and_test

step "autopkgtest as Debian runs it"
in_root apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
in_root autopkgtest "/build/a/zandrel_${version}_${arch}.deb" "/build/a/zandrel-$version" -- null
echo "zandrel $version: the package builds reproducibly, installs, passes its tests and purges"
