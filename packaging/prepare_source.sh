#!/usr/bin/env bash
# prepare_source.sh <source tree> <new directory> <version> [<time in UTC, YYYY-MM-DD[ hh:mm:ss]>]
# Copies the source tree as a source package holds it (the files git knows of, or without git
# everything but build trees) into <new directory>. Where <version> is not the newest entry of
# debian/changelog (a snapshot between releases), it adds an entry for it at that time (the
# commit's), so the package carries the version the programs answer.
set -euo pipefail
src="$1" dest="$2" version="$3" when="${4:-}"
[ -n "$when" ] || when="$(date -u '+%F %T')"
[ ! -e "$dest" ] || { echo "$dest exists already" >&2; exit 1; }
mkdir -p "$dest"
if git -C "$src" rev-parse --show-toplevel 2>/dev/null | grep -qx "$(cd "$src" && pwd -P)"; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$dest" -xf -
else
    tar -C "$src" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
        tar -C "$dest" -xf -
fi
changelog="$dest/debian/changelog"
newest="$(sed -n '1s/^zandrel (\([^)]*\)).*/\1/p' "$changelog")"
if [ "$newest" != "$version" ]; then
    stamp="$(LC_ALL=C TZ=UTC date -R -d "$when UTC")"
    {
        printf 'zandrel (%s) unstable; urgency=medium\n\n' "$version"
        printf '  * Snapshot of the development after %s.\n\n' "$newest"
        printf ' -- The Zandrel developers <zandrel@zandrel.org>  %s\n\n' "$stamp"
        cat "$changelog"
    } >"$changelog.new"
    mv "$changelog.new" "$changelog"
fi
