#!/usr/bin/env bash
# Installs the Debian packages Zedo needs to build, run and test. Skips apt when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev
  libqt5webkit5-dev libqt5svg5-dev libqt5sql5-sqlite
  libvmime-dev libgnutls28-dev libgsasl-dev libicu-dev
  liblog4cpp5-dev libcurl4-openssl-dev libjsoncpp-dev rapidjson-dev libssl-dev
  libsqlite3-dev sqlite3
  dovecot-imapd dovecot-pop3d python3-aiosmtpd openssl
  mupdf-tools xdg-utils fonts-noto-cjk xvfb xauth
  qttranslations5-l10n
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
