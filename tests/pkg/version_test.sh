#!/usr/bin/env bash
# The version from git as cmake/ZandrelVersion.cmake derives it, in small trees of its own: a
# release tag, a snapshot after it, a clone without tags, a tree without .git (a tarball), a
# tree inside another project's repository, and a changelog whose newest entry is a snapshot.
# Arguments: cmake, the source tree.
set -uo pipefail
cmake="$1"
script="$2/cmake/ZandrelVersion.cmake"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export GIT_CONFIG_NOSYSTEM=1 HOME="$tmp" TZ=Europe/Berlin
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t
export GIT_COMMITTER_EMAIL=t@example.org
entry() { # entry <version> <date>
    printf 'zandrel (%s) unstable; urgency=medium\n\n  * x\n\n -- t <t@example.org>  %s\n\n' "$1" "$2"
}
tree() { # tree <dir>: a project with a changelog of two releases
    mkdir -p "$1/debian"
    echo 'project(Zandrel VERSION 0.9 LANGUAGES C CXX)' >"$1/CMakeLists.txt"
    { entry 2.1 "Mon, 04 Jan 2027 10:00:00 +0000"; entry 2.0 "Sun, 03 Jan 2027 10:00:00 +0000"; } \
        >"$1/debian/changelog"
}
commit() { # commit <dir> <UTC time>
    git -C "$1" add -A && GIT_COMMITTER_DATE="$2 +0000" GIT_AUTHOR_DATE="$2 +0000" \
        git -C "$1" commit -qm c && git -C "$1" rev-parse --short=7 HEAD
}
version() { "$cmake" -DPROJECT_SOURCE_DIR="$1" -P "$script" | tr '\n' ' ' | sed 's/ $//'; }

fails=0
expect() { # expect <what> <got> <wanted>
    if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: \"$2\", expected \"$3\""; fails=$((fails + 1)); fi
}

tree "$tmp/repo" && git -C "$tmp/repo" init -q
first=$(commit "$tmp/repo" "2027-01-03 23:30:05")
git -C "$tmp/repo" tag v2.0
expect "a release tag on HEAD" "$(version "$tmp/repo")" \
    "ZANDREL_VERSION=2.0 ZANDREL_VERSION_DATE=2027-01-03 23:30:05"
echo x >"$tmp/repo/file"
second=$(commit "$tmp/repo" "2027-01-05 08:09:10")
expect "a snapshot after the tag, its time in UTC" "$(version "$tmp/repo")" \
    "ZANDREL_VERSION=2.0+git20270105080910.$second ZANDREL_VERSION_DATE=2027-01-05 08:09:10"
git -C "$tmp/repo" tag -d v2.0 >/dev/null
expect "no tags: the changelog's newest release" "$(version "$tmp/repo")" \
    "ZANDREL_VERSION=2.1+git20270105080910.$second ZANDREL_VERSION_DATE=2027-01-05 08:09:10"
git -C "$tmp/repo" tag v1.5 "$first"
git -C "$tmp/repo" tag not-a-release
expect "the newest release tag before HEAD, other tags ignored" "$(version "$tmp/repo")" \
    "ZANDREL_VERSION=1.5+git20270105080910.$second ZANDREL_VERSION_DATE=2027-01-05 08:09:10"

tree "$tmp/tarball"
expect "no .git: the changelog's newest entry" "$(version "$tmp/tarball")" \
    "ZANDREL_VERSION=2.1 ZANDREL_VERSION_DATE=2027-01-04"
{ entry "2.1+git20270106000000.abcdef0" "Wed, 06 Jan 2027 00:00:00 +0000"; cat "$tmp/tarball/debian/changelog"; } \
    >"$tmp/tarball/debian/changelog.new" && mv "$tmp/tarball/debian/changelog.new" "$tmp/tarball/debian/changelog"
expect "no .git, a snapshot's source package: its entry" "$(version "$tmp/tarball")" \
    "ZANDREL_VERSION=2.1+git20270106000000.abcdef0 ZANDREL_VERSION_DATE=2027-01-06"
mkdir -p "$tmp/repo/vendor" && tree "$tmp/repo/vendor/zandrel"
expect "a tree inside another repository takes nothing from it" \
    "$(version "$tmp/repo/vendor/zandrel")" "ZANDREL_VERSION=2.1 ZANDREL_VERSION_DATE=2027-01-04"
rm "$tmp/repo/vendor/zandrel/debian/changelog"
expect "neither git nor changelog: the project's version" \
    "$(version "$tmp/repo/vendor/zandrel")" "ZANDREL_VERSION=0.9 ZANDREL_VERSION_DATE="
[ "$fails" -eq 0 ]
