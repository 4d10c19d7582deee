#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root) and fetches the libwebm muxer headers.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAVU_BUILD_DIR:-$here/build}"

packages=(cmake ninja-build g++ pkg-config
  qt6-base-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dev
  libvpx-dev libwebm-dev libyuv-dev libcurl4-openssl-dev librapidxml-dev
  libboost-dev libcrypto++-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libxcb-xkb-dev openbox i3-wm tint2 x11-utils
  ccache xvfb xauth xdotool ffmpeg imagemagick librsvg2-bin openssl python3 fonts-dejavu-core fonts-liberation2
  strace fuse3 fusefat dosfstools)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# A comma-decimal locale for the tests that check numbers stay in the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$' && [ -f /usr/share/i18n/locales/de_DE ]; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi

# libwebm's muxer headers are not in libwebm-dev: take them from Debian's
# source package of the same version, into the build folder.
webm_inc="$build/_deps/libwebm/include"
if [ ! -f "$webm_inc/mkvmuxer/mkvmuxer.h" ]; then
  work="$build/_deps/libwebm/src"
  rm -rf "$work" && mkdir -p "$work/etc/sources.list.d" "$work/lists/partial" "$webm_inc"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/etc/sources.list.d/debian.sources"
  : > "$work/etc/sources.list"
  aptopts=(-o Dir::Etc::SourceList="$work/etc/sources.list"
           -o Dir::Etc::SourceParts="$work/etc/sources.list.d"
           -o Dir::State::Lists="$work/lists")
  apt-get "${aptopts[@]}" update -qq
  version="$(dpkg-query -W -f='${Version}' libwebm-dev)"
  (cd "$work" && apt-get "${aptopts[@]}" source --download-only -qq "libwebm=$version" 2>/dev/null)
  tarball="$(ls "$work"/libwebm_*.orig.tar.* | head -n1)"
  mkdir -p "$work/x" && tar -xf "$tarball" -C "$work/x"
  top="$(ls -d "$work"/x/*/ | head -n1)"
  mkdir -p "$webm_inc/mkvmuxer" "$webm_inc/common"
  cp "$top"/mkvmuxer/*.h "$webm_inc/mkvmuxer/"
  cp "$top"/common/webmids.h "$webm_inc/common/"
fi
