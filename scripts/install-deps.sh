#!/bin/sh
# Installs the Debian packages that building, running and testing ZEB need.
set -e
PACKAGES="build-essential cmake pkg-config gzip libgtest-dev googletest console-data
  libsdl2-dev libsixel-dev zlib1g-dev libpng-dev ansilove tmux xvfb xdotool x11-utils clang libclang-rt-dev
  acl attr parallel man-db desktop-file-utils imagemagick xterm xclip screen x11-apps libxdamage-dev libxi-dev"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ] && [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
  # A Debian installed with a root password has no sudo.
  echo "install-deps.sh: missing Debian packages:$missing" >&2
  echo "install-deps.sh: run it as root once (su -c 'sh scripts/install-deps.sh'), or install sudo" >&2
  exit 1
fi
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
