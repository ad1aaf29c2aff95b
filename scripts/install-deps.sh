#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only when one is missing.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  qt6-base-dev libgl-dev libxcb1-dev qt6-translations-l10n
  libwebkit2gtk-4.1-dev libpoppler-qt6-dev bubblewrap xdg-dbus-proxy
  qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin
  xvfb xauth xdotool x11-utils imagemagick openbox xsettingsd
  fonts-noto-cjk fonts-noto-color-emoji python3
  at-spi2-core python3-pyatspi dbus-daemon
  locales ibus ibus-libpinyin ibus-gtk3
  dpkg-dev desktop-file-utils appstream lintian
  libexpat1-dev zlib1g-dev libsqlite3-dev xmltv-util libxml2-utils
  clang libclang-rt-14-dev
  dunst
  mpv celluloid ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The end-to-end tests run as a Chinese desktop does, in zh_CN.UTF-8.
if ! locale -a 2>/dev/null | grep -qx 'zh_CN.utf8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
