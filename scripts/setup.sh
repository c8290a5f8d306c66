#!/usr/bin/env bash
# Installs everything Brindlecove needs to build, test and run on Debian 12.
# Idempotent: when every package is present it only checks and returns.
# Run as root (or through sudo when available).
set -euo pipefail

MDI_VERSION="7.4.47"
DEPS_DIR="${BRINDLECOVE_DEPS_DIR:-/usr/local/share/brindlecove-deps}"

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git lld clang-format
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite libsqlite3-dev qt6-svg-dev
    libgl-dev libxkbcommon-dev
    libzip-dev zlib1g-dev zipcmp zipmerge ziptool libssl-dev openssl
    libhunspell-dev hunspell-en-us
    libqpdf-dev libgif-dev
    libxcb1-dev
    libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth xdotool openbox x11-utils
    libreoffice-writer-nogui libreoffice-impress-nogui poppler-utils libxml2-utils cmark
    dbus xdg-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
        echo "setup: run as root (or install sudo)" >&2; exit 1
    fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# Node.js may come from another source whose package conflicts with Debian's npm;
# only ask for Debian's when no npm is on the PATH.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another package manager at work (an unattended upgrade, a second
    # setup) holds the lock for a while: wait for it instead of failing.
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
    echo "setup: Debian packages present"
fi

font="$DEPS_DIR/node_modules/@mdi/font/fonts/materialdesignicons-webfont.ttf"
have_ver=""
if [ -f "$DEPS_DIR/node_modules/@mdi/font/package.json" ]; then
    have_ver=$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$DEPS_DIR/node_modules/@mdi/font/package.json" | head -n1)
fi
if [ ! -f "$font" ] || [ "$have_ver" != "$MDI_VERSION" ]; then
    echo "setup: installing @mdi/font@$MDI_VERSION into $DEPS_DIR"
    $SUDO mkdir -p "$DEPS_DIR"
    $SUDO npm install --silent --no-audit --no-fund --prefix "$DEPS_DIR" "@mdi/font@$MDI_VERSION"
else
    echo "setup: @mdi/font $MDI_VERSION present"
fi
