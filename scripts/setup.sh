#!/usr/bin/env bash
# Installs what the project needs on Debian 12. Idempotent and quick when all is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang lld
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev qttools5-dev qttools5-dev-tools libqt5opengl5-dev libx11-dev
  qttranslations5-l10n
  libqt5sql5-sqlite
  libprotobuf-dev protobuf-compiler
  libjsoncpp-dev libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libsqlcipher-dev libsqlite3-dev
  liblog4cxx-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libswresample-dev libx264-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth x11-utils xdotool openbox fonts-dejavu-core
  fonts-noto-cjk fonts-materialdesignicons-webfont python3-fonttools
  clang-format
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav

)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! command -v npm >/dev/null; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null || true
fi

# Test-only Node packages (an S3-compatible server for the upload clients' tests).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -f "$ROOT/tools/node/package-lock.json" ]; then
  if [ ! -d "$ROOT/tools/node/node_modules" ] || [ "$ROOT/tools/node/package-lock.json" -nt "$ROOT/tools/node/node_modules/.stamp" ]; then
    (cd "$ROOT/tools/node" && npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.stamp)
  fi
fi
