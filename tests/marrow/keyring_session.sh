#!/usr/bin/env bash
# Runs a test inside a private D-Bus session with its own unlocked GNOME keyring (the Secret Service),
# in a throwaway home folder, so that the person's own keyring is never touched.
#   keyring_session.sh TEST_PROGRAM [ARGS...]
set -euo pipefail
home="$(mktemp -d /tmp/zedo-keyring.XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  # The daemon forks into the background and ends with the session bus.
  eval "$(printf "test-keyring" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  exec "$@"' keyring-session "$@"
