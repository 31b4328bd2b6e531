#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev tmux
          zlib1g-dev libpng-dev pkg-config poppler-utils fonts-urw-base35 locales dpkg-dev fakeroot groff-base
          clang-16 libclang-rt-16-dev clang-format lintian
          libsixel-dev xvfb xterm x11-apps imagemagick libncurses-dev xfonts-base
          python3-scikit-rf python3-scipy nlohmann-json3-dev kitty
          dosfstools fusefat
          libcairo2-dev fonts-dejavu-core libxml2-utils librsvg2-bin
          emscripten terser qpdf python3-pypdf mupdf-tools
          chromium chromium-driver python3-selenium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
