#!/bin/sh
# Installs the Debian packages the game, its content tools and its tests need.
# The one place that lists them: the README commands and CI all call this script.
set -e
PACKAGES="build-essential cmake pkg-config ninja-build
 libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0 libglu1-mesa-dev
 libtinyxml-dev libopenal-dev libopenal1 libalut-dev libvorbis-dev libogg-dev
 libstb-dev libjpeg62-turbo-dev fonts-dejavu-core fonts-dejavu-extra
 libgtest-dev googletest libbenchmark-dev
 xvfb xauth clang libclang-rt-14-dev xdg-utils desktop-file-utils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
