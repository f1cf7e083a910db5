#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# As root it runs apt-get itself; otherwise it prints the one line to run with sudo.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev qt6-translations-l10n fonts-dejavu-core
    libgtest-dev libgmock-dev
    sdcc sdcc-ucsim
    xvfb xauth xdotool x11-apps x11-utils openbox imagemagick libx11-dev libxfixes-dev
    clang libclang-rt-14-dev clang-format
    dpkg-dev fakeroot file lintian appstream desktop-file-utils
    nlohmann-json3-dev
    lcov
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# The debug adapter's client-library test runs under Node; a Node from elsewhere brings npm.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installiere Pakete: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
else
    echo "Es fehlen Pakete. Bitte einmal ausführen:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
fi
