#!/usr/bin/env bash
# Installs the Debian packages Kovrane needs to build, run and test, and nothing
# when they are all present already. Runs as root, or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format
  dpkg-dev patch libssl-dev libasio-dev nlohmann-json3-dev
  libsqlite3-dev libsqlitecpp-dev
  libgtest-dev libgmock-dev
  openssh-server openssh-client sudo util-linux iproute2 procps python3
  mmdebstrap systemd-container e2fsprogs dnsmasq-base pebble apt-utils openssl iptables nftables
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qtkeychain-qt6-dev libgl-dev
  libqt6webenginecore6-bin
  xvfb xdotool trayer gnome-keyring libsecret-tools dbus dbus-x11 fonts-noto-cjk fonts-noto-color-emoji imagemagick chromium
)

# The UI's tools need Node.js 20 or later; Debian's own nodejs is only the fallback.
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
install_ui_packages() {
  local ui
  ui="$(dirname "$0")/../ui"
  # npm ci only when the lock file changed since the last install.
  if [ ! -f "$ui/node_modules/.package-lock.json" ] || [ "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]; then
    (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  "$(dirname "$0")/libssh2.sh"
  install_ui_packages
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
"$(dirname "$0")/libssh2.sh"
install_ui_packages
