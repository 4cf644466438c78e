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
# The second IMAP server the tests run, Cyrus, is unpacked into a folder of its own and started from there by
# the tests: installed as a package it would bring a mail transfer agent and enable system services. Only the
# libraries its programs link are installed. The folder lies outside the project, whose folder the user
# `nobody` that Cyrus runs as may not be allowed to enter.
CYRUS_PKGS=(cyrus-common cyrus-imapd sasl2-bin)
CYRUS_DIR="${ZEDO_CYRUS_ROOT:-/opt/zedo-test/cyrus}"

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
# Whether the Cyrus in dir is whole: its programs there and every library they link found.
cyrus_whole() {
  local dir="$1"
  [ -x "$dir/usr/lib/cyrus/bin/master" ] && [ -x "$dir/usr/sbin/saslpasswd2" ] || return 1
  local linked
  linked="$(LD_LIBRARY_PATH="$dir/usr/lib/x86_64-linux-gnu" \
            ldd "$dir"/usr/lib/cyrus/bin/{master,imapd,ctl_cyrusdb} "$dir/usr/sbin/saslpasswd2" 2>&1)" || return 1
  [[ "$linked" != *"not found"* ]]
}
need_cyrus=0
[ "${1:-}" = "--test" ] && ! cyrus_whole "$CYRUS_DIR" && need_cyrus=1
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && [ "$need_cyrus" -eq 0 ]; then
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] || echo "Installing: ${missing[*]} ${missing_optional[*]}"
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
cyrus_work=""
cleanup() {
  [ "$own_policy" -eq 1 ] && $SUDO rm -f "$policy"
  [ -n "$cyrus_work" ] && rm -rf "$cyrus_work"
  return 0
}
trap cleanup EXIT

# Unpacks Cyrus's packages (the version apt offers) into CYRUS_DIR, installs the libraries they depend on and
# checks that every program of it finds its libraries; the folder appears under its final name only then.
unpack_cyrus() {
  [ "$need_cyrus" -eq 1 ] || return 0
  echo "Unpacking the test server Cyrus into $CYRUS_DIR"
  cyrus_work="$(mktemp -d)"
  chmod 755 "$cyrus_work"
  (cd "$cyrus_work" && apt-get download -o APT::Sandbox::User=root "${CYRUS_PKGS[@]}" >/dev/null)
  local deb libs=() dep name
  for deb in "$cyrus_work"/*.deb; do
    dpkg-deb -x "$deb" "$cyrus_work/root"
    while IFS= read -r dep; do
      name="${dep%% *}"
      name="${name%%:*}"
      if [[ "$name" == lib* ]]; then libs+=("$name"); fi
    done < <(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//')
  done
  # The SASL plugins for PLAIN/LOGIN and the password file, loaded at run time rather than linked.
  libs+=(libsasl2-modules libsasl2-modules-db)
  $SUDO apt-get install -y --no-install-recommends "${libs[@]}"
  if ! cyrus_whole "$cyrus_work/root"; then
    echo "Cyrus's programs lack libraries:" >&2
    LD_LIBRARY_PATH="$cyrus_work/root/usr/lib/x86_64-linux-gnu" \
      ldd "$cyrus_work"/root/usr/lib/cyrus/bin/{master,imapd,ctl_cyrusdb} "$cyrus_work/root/usr/sbin/saslpasswd2" >&2 || true
    exit 1
  fi
  $SUDO mkdir -p -m 755 "$(dirname "$CYRUS_DIR")"
  $SUDO rm -rf "$CYRUS_DIR"
  $SUDO mv "$cyrus_work/root" "$CYRUS_DIR"
}

# A server or keyring the user had before stays as the user set it up.
had_services=0
dpkg-query -W -f='${Status}' "$TEST_SERVICE_PKG" 2>/dev/null | grep -q "install ok installed" && had_services=1
had_user_services=0
dpkg-query -W -f='${Status}' "$TEST_USER_SERVICE_PKG" 2>/dev/null | grep -q "install ok installed" && had_user_services=1

if [ ${#missing[@]} -eq 0 ]; then
  $SUDO apt-get update -qq || echo "Note: the package lists were not renewed."
  if [ ${#missing_optional[@]} -gt 0 ]; then
    $SUDO apt-get install -y --no-install-recommends "${missing_optional[@]}" ||
      echo "Note: ${missing_optional[*]} not installed; the program runs without."
  fi
  unpack_cyrus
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
unpack_cyrus
