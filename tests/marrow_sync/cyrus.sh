#!/usr/bin/env bash
# A throwaway Cyrus IMAP server on loopback for the mirror tests, run from the packages scripts/deps.sh --test
# unpacked (ZEDO_CYRUS_ROOT, by default /opt/zedo-test/cyrus).
#
#   cyrus.sh start STATE_DIR CERT KEY     start Cyrus on a free port with IMAP over TLS (CERT/KEY in PEM); writes
#                                         STATE_DIR/port, STATE_DIR/pid and last, once it answers, STATE_DIR/ready
#   cyrus.sh add-user STATE_DIR NAME PASSWORD
#                                         a user; its mailbox (INBOX, Drafts, Sent, Trash, Work) is made at its
#                                         first login
#   cyrus.sh stop STATE_DIR               stop Cyrus by its recorded pid
#
# Cyrus runs as `nobody`: its folders under STATE_DIR belong to it, and STATE_DIR is opened for it to enter.
set -euo pipefail

ROOT="${ZEDO_CYRUS_ROOT:-/opt/zedo-test/cyrus}"
BIN="$ROOT/usr/lib/cyrus/bin"
export LD_LIBRARY_PATH="$ROOT/usr/lib/x86_64-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
PY=/usr/bin/python3

cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|add-user|stop STATE_DIR ..." >&2; exit 2; }

# free_ports N, listens PORT PID, wait_port PORT PID, end_pid PID
. "$(cd "$(dirname "$0")" && pwd)/../marrow_net/server_procs.sh"

write_conf() {
  local rt="$1" port="$2"
  cat > "$rt/imapd.conf" <<CONF
configdirectory: $rt/conf
partition-default: $rt/spool
cyrus_user: nobody
sasl_pwcheck_method: auxprop
sasl_auxprop_plugin: sasldb
sasl_sasldb_path: $rt/sasldb2
sasl_mech_list: PLAIN LOGIN
allowplaintext: yes
autocreate_quota: 0
autocreate_inbox_folders: Drafts|Sent|Trash|Work
autocreate_subscribe_folders: Drafts|Sent|Trash|Work
xlist-drafts: Drafts
xlist-sent: Sent
xlist-trash: Trash
specialusealways: yes
altnamespace: yes
unixhierarchysep: yes
tls_server_cert: $rt/tls/cert.pem
tls_server_key: $rt/tls/key.pem
idlesocket: $rt/conf/socket/idle
notifysocket: $rt/conf/socket/notify
lmtpsocket: $rt/conf/socket/lmtp
syslog_prefix: zedo-test-cyrus
CONF
  cat > "$rt/cyrus.conf" <<CONF
START {
  recover cmd="$BIN/ctl_cyrusdb -C $rt/imapd.conf -r"
}
SERVICES {
  imaps cmd="$BIN/imapd -s -C $rt/imapd.conf" listen="127.0.0.1:$port" prefork=0
}
EVENTS {
}
CONF
}

case "$cmd" in
  start)
    cert="$3"
    key="$4"
    [ -x "$BIN/master" ] || { echo "Cyrus is not unpacked in $ROOT (scripts/deps.sh --test)" >&2; exit 1; }
    mkdir -p "$state"
    chmod 755 "$state"
    rm -f "$state/ready" "$state/port" "$state/pid"
    rt="$state/cyrus"
    rm -rf "$rt"
    mkdir -p "$rt/conf/socket" "$rt/conf/proc" "$rt/conf/lock" "$rt/spool" "$rt/tls"
    install -m 644 "$cert" "$rt/tls/cert.pem"
    install -m 600 "$key" "$rt/tls/key.pem"
    # A port another program took between the choice and Cyrus's bind: try another.
    for attempt in 1 2 3 4 5; do
      port="$(free_ports 1)"
      write_conf "$rt" "$port"
      chown -R nobody:nogroup "$rt"
      "$BIN/master" -C "$rt/imapd.conf" -M "$rt/cyrus.conf" -p "$rt/master.pid" -D -L "$rt/master.log" \
        </dev/null >>"$rt/master.log" 2>&1 &
      pid=$!
      if wait_port "$port" "$pid"; then
        echo "$pid" > "$state/pid"
        echo "$port" > "$state/port"
        touch "$state/ready"
        exit 0
      fi
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
    echo "Cyrus did not start; its log:" >&2
    cat "$rt/master.log" >&2 || true
    exit 1
    ;;
  add-user)
    name="$3"
    password="$4"
    printf '%s' "$password" | "$ROOT/usr/sbin/saslpasswd2" -f "$state/cyrus/sasldb2" -p -c "$name"
    chown nobody:nogroup "$state/cyrus/sasldb2"
    ;;
  stop)
    [ -f "$state/pid" ] || exit 0
    pid="$(cat "$state/pid")"
    rm -f "$state/pid" "$state/ready"
    # Only a master started from this state folder.
    tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$state/cyrus/" || exit 0
    end_pid "$pid"
    ;;
  *)
    echo "unknown command: $cmd" >&2
    exit 2
    ;;
esac
