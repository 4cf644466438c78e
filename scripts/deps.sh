#!/usr/bin/env bash
# Installs the Debian packages Zedo needs to build and run; with --test also the tools the tests use
# (local mail servers, a headless X server, a keyring daemon). Skips apt when all are present.
# Test servers are installed for the tests to start by hand: their system services are left disabled.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev
  libqt5webkit5-dev libqt5svg5-dev libqt5sql5-sqlite qtkeychain-qt5-dev
  libvmime-dev libgnutls28-dev libgsasl-dev libicu-dev
  liblog4cpp5-dev libcurl4-openssl-dev libjsoncpp-dev rapidjson-dev libssl-dev
  libsqlite3-dev sqlite3 libxcb1-dev
  mupdf-tools xdg-utils fonts-noto-cjk qttranslations5-l10n
)
# Run-time packages the program does well without (colour emoji in mail and subjects): installed when
# apt can, a failure only noted.
OPTIONAL_PKGS=(fonts-noto-color-emoji)
TEST_PKGS=(
  dovecot-imapd dovecot-pop3d python3-aiosmtpd openssl
  xvfb xauth openbox xdotool imagemagick
  dbus gnome-keyring libsecret-tools
)
# Services a test package would otherwise start and enable at boot (package that brings them: units), and
# the keyring daemon's units its package enables for every desktop session.
TEST_SERVICE_PKG=dovecot-core
TEST_SERVICES=(dovecot.service dovecot.socket)
TEST_USER_SERVICE_PKG=gnome-keyring
TEST_USER_SERVICES=(gnome-keyring-daemon.service gnome-keyring-daemon.socket)

want=("${PKGS[@]}")
[ "${1:-}" = "--test" ] && want+=("${TEST_PKGS[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_optional=()
for p in "${OPTIONAL_PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_optional+=("$p")
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]} ${missing_optional[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# While installing, a policy file tells the package scripts not to start any service.
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
fi
cleanup() { [ "$own_policy" -eq 1 ] && $SUDO rm -f "$policy"; return 0; }
trap cleanup EXIT

# A server or keyring the user had before stays as the user set it up.
had_services=0
dpkg-query -W -f='${Status}' "$TEST_SERVICE_PKG" 2>/dev/null | grep -q "install ok installed" && had_services=1
had_user_services=0
dpkg-query -W -f='${Status}' "$TEST_USER_SERVICE_PKG" 2>/dev/null | grep -q "install ok installed" && had_user_services=1

if [ ${#missing[@]} -eq 0 ]; then
  { $SUDO apt-get update -qq && $SUDO apt-get install -y --no-install-recommends "${missing_optional[@]}"; } ||
    echo "Note: ${missing_optional[*]} not installed; the program runs without."
  exit 0
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
if [ ${#missing_optional[@]} -gt 0 ]; then
  $SUDO apt-get install -y --no-install-recommends "${missing_optional[@]}" ||
    echo "Note: ${missing_optional[*]} not installed; the program runs without."
fi

# A freshly installed test server must not run at boot.
if [ "$had_services" -eq 0 ] && command -v systemctl >/dev/null 2>&1; then
  for unit in "${TEST_SERVICES[@]}"; do
    $SUDO systemctl disable --now "$unit" >/dev/null 2>&1 || true
  done
fi
if [ "$had_user_services" -eq 0 ] && command -v systemctl >/dev/null 2>&1; then
  for unit in "${TEST_USER_SERVICES[@]}"; do
    $SUDO systemctl --global disable "$unit" >/dev/null 2>&1 || true
  done
fi
