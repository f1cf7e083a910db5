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
    build-essential dpkg-dev debhelper fakeroot file lintian appstream desktop-file-utils python3
    libxml2-utils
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

# The editor extension's packer, from the npm registry; without it the build leaves the .vsix
# out (and says so), everything else builds.
VSCE=@vscode/vsce@2.32.0
install_vsce() {
    command -v vsce >/dev/null || ! command -v npm >/dev/null && return 0
    if [ "$(id -u)" -eq 0 ]; then
        npm install -g --no-audit --no-fund --no-update-notifier "$VSCE" >/dev/null 2>&1 ||
            echo "Hinweis: $VSCE ließ sich nicht aus der npm-Registry installieren;" \
                "die Erweiterung zandrel-debug.vsix wird nicht gebaut."
    else
        echo "Für die Erweiterung zandrel-debug.vsix einmal ausführen:"
        echo "  sudo npm install -g $VSCE"
    fi
}

if [ ${#missing[@]} -eq 0 ]; then
    install_vsce
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installiere Pakete: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
    install_vsce
else
    echo "Es fehlen Pakete. Bitte einmal ausführen:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
fi
