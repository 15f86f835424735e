#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the tests and the demo need.
# Safe to run again: when everything is present it changes nothing and does not touch the network.
# With the argument "fuzz" it also installs clang and libFuzzer for the fuzz targets (make fuzz); with
# "bench", the libraries the benchmarks measure the engine against (make bench): pixman and Lua 5.4.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config python3 xvfb xauth
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev
  libx11-dev libxext-dev libdbus-1-dev dbus-daemon
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libgmock-dev libbenchmark-dev
  xclip
  desktop-file-utils
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  locales
)
if [ "${1:-}" = fuzz ]; then
  # clang 14 is bookworm's; libclang-rt-14-dev holds libFuzzer (libclang_rt.fuzzer-x86_64.a).
  packages+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = bench ]; then
  packages+=(libpixman-1-dev liblua5.4-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then as_root=(sudo); else
    echo "setup: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
