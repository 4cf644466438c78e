#!/usr/bin/env bash
# Runs a test inside a private D-Bus session with its own unlocked GNOME keyring, as keyring_session.sh,
# and tells the test the keyring daemon's process id (ZEDO_KEYRING_PID) so that it can stop the daemon
# (SIGSTOP) and let it go on (SIGCONT).
#   keyring_stall.sh TEST_PROGRAM [ARGS...]
set -euo pipefail
home="$(mktemp -d /tmp/zedo-keyring.XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  eval "$(printf "test-keyring" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  # The process that owns the Secret Service name on this private bus.
  ZEDO_KEYRING_PID="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk "/uint32/ {print \$2}")"
  export ZEDO_KEYRING_PID
  status=0
  "$@" || status=$?
  # Never leave the daemon stopped behind a failed test.
  kill -CONT "$ZEDO_KEYRING_PID" 2>/dev/null || true
  exit $status' keyring-stall "$@"
