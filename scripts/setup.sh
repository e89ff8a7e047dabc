#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine (run as root).
# Only missing packages are installed; the package lists are refreshed once.
set -euo pipefail
packages=(
  cmake
  ninja-build
  g++
  clang
  libclang-rt-14-dev
  ccache
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libicu-dev
  libxml2-dev
  libmxml-dev
  libmimalloc-dev
  libcurl4-openssl-dev
  libsqlite3-dev
  mariadb-server
  libmariadb-dev
  unixodbc-dev
  libsqliteodbc
  odbc-mariadb
  libpng-dev
  libjpeg62-turbo-dev
  libtiff-dev
  libpoppler-cpp-dev
  libqpdf-dev
  libcairo2-dev
  liblitehtml-dev
  libgumbo-dev
  libgif-dev
  fonts-dejavu-core
  ghostscript
  python3
  chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
