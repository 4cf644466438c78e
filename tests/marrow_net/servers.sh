#!/usr/bin/env bash
# Starts and stops the throwaway mail servers of the transport tests on loopback:
# one Dovecot (IMAP, IMAPS, POP3, POP3S, STARTTLS on the plain ports) and three SMTP sinks
# (plain without AUTH, AUTH with STARTTLS, AUTH with implicit TLS).
#
#   servers.sh start STATE_DIR [dovecot-only|all] [bare]
#                                               start everything, write ports/ and pids/ into STATE_DIR;
#                                               "bare": a Dovecot like a server whose new mailboxes hold only
#                                               INBOX (no special-use folders, no MOVE capability, personal
#                                               namespace "INBOX." with "." as separator); "refusing": the same
#                                               server, but its access rules let no user make a folder, so the
#                                               special folders it lacks stay missing; "try": for trying
#                                               the program by hand, every user also logs in by its whole
#                                               address (alice@localhost: Dovecot drops the domain) and the
#                                               SMTP sinks with AUTH take every user by that address
#                                               (alice@localhost ... hank@localhost)
#   servers.sh stop STATE_DIR                   stop every server by its recorded pid, remove the runtime folder
#   servers.sh fixture-start ROOT [dovecot-only|all] [bare]
#   servers.sh fixture-stop ROOT                start/stop in ROOT/run-<pid>-<start time> of the calling process:
#                                               a ctest run starts the fixture and its tests as its own children, so
#                                               two runs in one build tree each get their own servers and folder
#                                               (TestServers.h finds the same folder from the test's parent)
#   servers.sh run-folder PID                   prints that folder's name for a process
#   servers.sh stop-dovecot STATE_DIR           stop only Dovecot (the mail stays)
#   servers.sh kill-dovecot STATE_DIR           crash Dovecot: SIGKILL to its master and the master's children
#   servers.sh start-dovecot STATE_DIR          start Dovecot again on the same ports and mail
#   servers.sh renew-cert STATE_DIR             a new self-signed certificate for the next start of Dovecot
#   servers.sh add-user STATE_DIR NAME          a further Dovecot user with a fresh copy of the seed mail
#                                               (tests that change a mailbox each take their own user)
#   servers.sh allow-create STATE_DIR NAME      on a "refusing" server: that user may make folders from now on
#   servers.sh add-mail STATE_DIR NAME FOLDER FILE...
#                                               put the files into a user's folder as they are, in this order
#                                               (bytes IMAP APPEND would refuse, such as NUL)
#   servers.sh mail-folder STATE_DIR NAME FOLDER
#                                               print the maildir folder of a user's folder (tmp/ and cur/ below
#                                               it), for a benchmark that writes many mails there itself
#
# STATE_DIR gets: ports/<name> (imap imaps pop3 pop3s smtp smtp_auth smtps), pids/<name>, runtime (path of the
# folder that holds config, mail and logs), ca.pem (the test certificate), password (of every test user), and
# last, once every server answers, ready.
# Servers run as root like the tests; the mail itself belongs to `nobody`.
set -euo pipefail

PY=/usr/bin/python3
HERE="$(cd "$(dirname "$0")" && pwd)"
SEED="$HERE/../data/marrow_net/maildir"
USERS=(alice bob carol dave erin frank gina hank)
PASSWORD="Secret-Pass1"
MAIL_UID=65534
MAIL_GID=65534

cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop|stop-dovecot|start-dovecot STATE_DIR" >&2; exit 2; }

# free_ports N, listens PORT PID, wait_port PORT PID, end_pid PID
. "$HERE/server_procs.sh"

# The recorded pid is ours only while its command line names this state's runtime folder: after a crash
# or a reboot the number may belong to any other process.
ours() {
  local pid="$1" rt
  rt="$(cat "$state/runtime" 2>/dev/null)" || return 1
  [ -n "$rt" ] && [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$rt/"
}

stop_pid() {
  local file="$1" pid
  [ -f "$file" ] || return 0
  pid="$(cat "$file")"
  rm -f "$file"
  [ -n "$pid" ] || return 0
  ours "$pid" || return 0
  end_pid "$pid"
}

# The namespace block and capability line of the Dovecot variant this state folder runs.
dovecot_variant_conf() {
  local variant; variant="$(cat "$state/variant" 2>/dev/null)"
  if [ "$variant" = try ]; then
    # For a person trying the program: the client logs in with the whole address, the users are bare names.
    echo 'auth_username_format = %n'
  fi
  if [ "$variant" = refusing ]; then
    # Every folder lies below INBOX; the owner keeps every right on it but "k" (make folders below it).
    printf 'INBOX owner lrwstipe\n' > "$rt/global-acl"
    cat <<CONF
mail_plugins = \$mail_plugins acl
plugin {
  acl = vfile:$rt/global-acl:cache_secs=0
}
CONF
  fi
  if [ "$variant" = bare ] || [ "$variant" = refusing ]; then
    # Dovecot's own capabilities after login, less MOVE (a value without "+" replaces the list).
    cat <<'CONF'
imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE SORT SORT=DISPLAY THREAD=REFERENCES THREAD=REFS THREAD=ORDEREDSUBJECT MULTIAPPEND URL-PARTIAL CATENATE UNSELECT CHILDREN NAMESPACE UIDPLUS LIST-EXTENDED I18NLEVEL=1 CONDSTORE QRESYNC ESEARCH ESORT SEARCHRES WITHIN CONTEXT=SEARCH LIST-STATUS BINARY SNIPPET=FUZZY PREVIEW=FUZZY PREVIEW STATUS=SIZE SAVEDATE LITERAL+ NOTIFY SPECIAL-USE
namespace inbox {
  inbox = yes
  prefix = INBOX.
  separator = .
}
CONF
  else
    cat <<'CONF'
namespace inbox {
  inbox = yes
  mailbox Drafts {
    special_use = \Drafts
  }
  mailbox Sent {
    special_use = \Sent
  }
  mailbox Trash {
    special_use = \Trash
  }
}
CONF
  fi
}

write_dovecot_conf() {
  local rt="$1"
  cat > "$rt/dovecot.conf" <<CONF
base_dir = $rt/run
state_dir = $rt/state
log_path = $rt/dovecot.log
info_log_path = $rt/dovecot.log
instance_name = zedo-net-$(basename "$rt")
listen = 127.0.0.1
protocols = imap pop3
ssl = yes
ssl_cert = <$rt/tls/cert.pem
ssl_key = <$rt/tls/key.pem
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
# Failed logins are part of the tests: no delay and no growing penalty for loopback clients.
auth_failure_delay = 0
login_trusted_networks = 127.0.0.0/8
default_login_user = dovenull
default_internal_user = dovecot
first_valid_uid = $MAIL_UID
last_valid_uid = $MAIL_UID
first_valid_gid = $MAIL_GID
last_valid_gid = $MAIL_GID
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $rt/users
}
userdb {
  driver = passwd-file
  args = username_format=%u $rt/users
}
$(dovecot_variant_conf)
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $(cat "$state/ports/imap")
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $(cat "$state/ports/imaps")
    ssl = yes
  }
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $(cat "$state/ports/pop3")
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $(cat "$state/ports/pop3s")
    ssl = yes
  }
}
CONF
}

seed_homes() {
  # One home per user, each with a copy of the seed mail:
  # seed/<folder>/<name>[__FLAGS].eml -> Maildir[/.<folder>]/cur/<unique>:2,FLAGS, all owned by the mail user.
  # SEED_MODE=a appends users to the users file instead of writing it afresh. The bare variant's mailboxes
  # hold the seed's INBOX only.
  local inbox_only=""
  case "$(cat "$state/variant" 2>/dev/null)" in bare|refusing) inbox_only=1 ;; esac
  SEED_INBOX_ONLY="$inbox_only" "$PY" - "$1" "$SEED" "$PASSWORD" "$MAIL_UID" "$MAIL_GID" "$@" <<'PYEOF'
import os, shutil, sys
rt, seed, password, uid, gid = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
sys.argv = sys.argv[:6] + sys.argv[7:]
with open(os.path.join(rt, "users"), os.environ.get("SEED_MODE", "w")) as users:
    for user in sys.argv[6:]:
        home = os.path.join(rt, "home", user)
        users.write("%s:{PLAIN}%s:%d:%d::%s::\n" % (user, password, uid, gid, home))
        n = 0
        for folder in sorted(os.listdir(seed)):
            if os.environ.get("SEED_INBOX_ONLY") and folder != "INBOX":
                continue
            target = os.path.join(home, "Maildir") if folder == "INBOX" else os.path.join(home, "Maildir", "." + folder)
            for sub in ("cur", "new", "tmp"):
                os.makedirs(os.path.join(target, sub), exist_ok=True)
            for name in sorted(os.listdir(os.path.join(seed, folder))):
                if not name.endswith(".eml"):
                    continue
                base = name[:-4]
                flags = base.split("__", 1)[1] if "__" in base else ""
                n += 1
                shutil.copyfile(os.path.join(seed, folder, name),
                                os.path.join(target, "cur", "%d.M%dP1.zedo:2,%s" % (1700000000 + n, n, flags)))
        for dirpath, dirnames, filenames in os.walk(home):
            os.chown(dirpath, uid, gid)
            for f in filenames:
                os.chown(os.path.join(dirpath, f), uid, gid)
os.chmod(os.path.join(rt, "users"), 0o644)
PYEOF
}

start_dovecot() {
  local rt; rt="$(cat "$state/runtime")"
  /usr/sbin/dovecot -c "$rt/dovecot.conf" -F </dev/null >>"$rt/dovecot.out" 2>&1 &
  echo $! > "$state/pids/dovecot"
  local p
  for p in imap imaps pop3 pop3s; do
    wait_port "$(cat "$state/ports/$p")" "$(cat "$state/pids/dovecot")" || {
      echo "dovecot did not start; log:" >&2; cat "$rt/dovecot.log" "$rt/dovecot.out" >&2 2>/dev/null || true; return 1; }
  done
}

start_all() {
  local only="${1:-}"
  rm -rf "$state"
  mkdir -p "$state/ports" "$state/pids"
  echo "${2:-standard}" > "$state/variant"
  # The runtime folder lives in /tmp: short socket paths, and every parent folder is searchable by `nobody`.
  local rt; rt="$(mktemp -d /tmp/zedo-net.XXXXXX)"
  chmod 755 "$rt"
  echo "$rt" > "$state/runtime"
  echo "$PASSWORD" > "$state/password"
  mkdir -p "$rt/tls" "$rt/run" "$rt/state" "$rt/home"
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$rt/tls/key.pem" -out "$rt/tls/cert.pem" >/dev/null 2>&1
  cp "$rt/tls/cert.pem" "$state/ca.pem"
  # A CA that signed nothing here: trusting it must not make the server's certificate trusted.
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Unrelated Test CA" \
    -keyout "$rt/tls/other-key.pem" -out "$state/other-ca.pem" >/dev/null 2>&1
  seed_homes "$rt" "${USERS[@]}"
  local u

  local ports; read -r -a ports <<< "$(free_ports 7)"
  local names=(imap imaps pop3 pop3s smtp smtp_auth smtps) i
  for i in "${!names[@]}"; do echo "${ports[$i]}" > "$state/ports/${names[$i]}"; done

  write_dovecot_conf "$rt"
  start_dovecot
  if [ "$only" = "dovecot-only" ]; then mark_ready; return 0; fi

  "$PY" -m aiosmtpd -n -l "127.0.0.1:$(cat "$state/ports/smtp")" -c aiosmtpd.handlers.Mailbox "$rt/smtp-plain" \
    </dev/null >"$rt/smtp.out" 2>&1 &
  echo $! > "$state/pids/smtp"
  # The tests log in to the sinks as alice; a person trying the program as any of the users, by the
  # whole address as at Dovecot.
  local smtp_users=(--user alice)
  if [ "${2:-}" = try ]; then
    smtp_users=()
    for u in "${USERS[@]}"; do smtp_users+=(--user "$u@localhost"); done
  fi
  "$PY" "$HERE/smtp_sink.py" --port "$(cat "$state/ports/smtp_auth")" --store "$rt/smtp-auth" \
    "${smtp_users[@]}" --password "$PASSWORD" --cert "$rt/tls/cert.pem" --key "$rt/tls/key.pem" \
    </dev/null >"$rt/smtp_auth.out" 2>&1 &
  echo $! > "$state/pids/smtp_auth"
  "$PY" "$HERE/smtp_sink.py" --port "$(cat "$state/ports/smtps")" --store "$rt/smtps" --implicit-tls \
    "${smtp_users[@]}" --password "$PASSWORD" --cert "$rt/tls/cert.pem" --key "$rt/tls/key.pem" \
    </dev/null >"$rt/smtps.out" 2>&1 &
  echo $! > "$state/pids/smtps"
  for u in smtp smtp_auth smtps; do
    wait_port "$(cat "$state/ports/$u")" "$(cat "$state/pids/$u")" || {
      echo "$u did not start:" >&2; cat "$rt/$u.out" >&2 || true; return 1; }
  done
  echo "$rt/smtp-plain" > "$state/smtp_store"
  echo "$rt/smtp-auth" > "$state/smtp_auth_store"
  echo "$rt/smtps" > "$state/smtps_store"
  mark_ready
}

mark_ready() {
  echo ok > "$state/ready.tmp"
  mv "$state/ready.tmp" "$state/ready"
}

stop_all() {
  local f
  rm -f "$state/ready"
  if [ -d "$state/pids" ]; then
    for f in "$state"/pids/*; do [ -e "$f" ] && stop_pid "$f" & done
    wait
  fi
  if [ -f "$state/runtime" ]; then
    local rt; rt="$(cat "$state/runtime")"
    case "$rt" in /tmp/zedo-net.*) rm -rf "$rt" ;; esac
  fi
}

# run-<pid>-<start time> of a process (its start time tells it from a later process with the same number).
run_folder() {
  local pid="$1" stat
  stat="$(cat "/proc/$pid/stat" 2>/dev/null)" || return 1
  # Fields after the command name, which may hold spaces: the start time is field 22, here the 20th.
  set -- ${stat##*) }
  echo "run-$pid-${20}"
}

# Servers of runs whose process has ended (a ctest that was killed) are stopped and their folders go.
sweep_ended_runs() {
  local root="$1" d name pid
  for d in "$root"/run-*; do
    [ -d "$d" ] || continue
    name="${d##*/}"
    pid="${name#run-}"; pid="${pid%%-*}"
    [ "$(run_folder "$pid" 2>/dev/null)" = "$name" ] && continue
    ( state="$d"; stop_all ) || true
    rm -rf "$d"
  done
  # A build tree from before the per-run folders kept one run's state in the root itself.
  if [ -f "$root/runtime" ]; then
    ( state="$root"; stop_all ) || true
    find "$root" -mindepth 1 -maxdepth 1 ! -name 'run-*' -exec rm -rf {} +
  fi
}

case "$cmd" in
  run-folder) run_folder "$state" ;;
  fixture-start|fixture-stop)
    root="$state"
    state="$root/$(run_folder "$PPID")" || { echo "no process $PPID" >&2; exit 1; }
    mkdir -p "$root"
    if [ "$cmd" = fixture-stop ]; then
      stop_all
      rm -rf "$state"
      exit 0
    fi
    sweep_ended_runs "$root"
    stop_all
    for attempt in 1 2 3; do
      if start_all "${3:-}" "${4:-}"; then exit 0; fi
      stop_all
    done
    exit 1 ;;
  start)
    stop_all   # a run that crashed may have left servers behind
    for attempt in 1 2 3; do
      if start_all "${3:-}" "${4:-}"; then exit 0; fi
      stop_all
    done
    exit 1 ;;
  stop) stop_all ;;
  stop-dovecot) stop_pid "$state/pids/dovecot" ;;
  kill-dovecot)
    # By pid only: the master we started and the processes it forked (imap, pop3, logins).
    master="$(cat "$state/pids/dovecot" 2>/dev/null || true)"
    rm -f "$state/pids/dovecot"
    if [ -n "$master" ]; then
      children=""
      for st in /proc/[0-9]*/status; do
        while read -r key value; do
          if [ "$key" = "PPid:" ]; then
            [ "$value" = "$master" ] && { p="${st#/proc/}"; children="$children ${p%/status}"; }
            break
          fi
        done < "$st" 2>/dev/null || true
      done
      kill -KILL "$master" 2>/dev/null || true
      for c in $children; do kill -KILL "$c" 2>/dev/null || true; done
      for i in $(seq 1 100); do kill -0 "$master" 2>/dev/null || break; sleep 0.1; done
    fi ;;
  start-dovecot) start_dovecot ;;
  renew-cert)
    rt="$(cat "$state/runtime")"
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1" \
      -keyout "$rt/tls/key.pem" -out "$rt/tls/cert.pem" >/dev/null 2>&1
    cp "$rt/tls/cert.pem" "$state/ca.pem" ;;
  add-user)
    name="${3:-}"
    case "$name" in ''|*[!a-z0-9_-]*) echo "add-user: bad user name" >&2; exit 2 ;; esac
    rt="$(cat "$state/runtime")"
    # Tests add users in parallel: one writer of the users file at a time.
    (
      flock 9
      if grep -q "^$name:" "$rt/users"; then echo "add-user: $name exists" >&2; exit 1; fi
      SEED_MODE=a seed_homes "$rt" "$name"
    ) 9>"$rt/users.lock"
    # Dovecot looks at the users file at most once a second: a login right after the user was added can
    # still meet the list read a moment before. Return once its auth service knows the user (within 5 s).
    for _ in $(seq 50); do
      if doveadm -c "$rt/dovecot.conf" auth test "$name" "$PASSWORD" >/dev/null 2>&1; then exit 0; fi
      sleep 0.1
    done
    echo "add-user: dovecot does not know $name yet" >&2
    exit 1 ;;
  allow-create)
    name="${3:-}"
    case "$name" in ''|*[!a-z0-9_-]*) echo "allow-create: bad user name" >&2; exit 2 ;; esac
    rt="$(cat "$state/runtime")"
    [ -f "$rt/global-acl" ] || { echo "allow-create: not a refusing server" >&2; exit 1; }
    # A user's own line counts before the owner's. Written whole under a new name, then renamed: Dovecot never
    # reads half a file.
    (
      flock 9
      cp "$rt/global-acl" "$rt/global-acl.tmp"
      printf 'INBOX user=%s lrwstipekxa\n' "$name" >> "$rt/global-acl.tmp"
      mv "$rt/global-acl.tmp" "$rt/global-acl"
    ) 9>"$rt/acl.lock" ;;
  add-mail|mail-folder)
    name="${3:-}"; folder="${4:-}"
    case "$name" in ''|*[!a-z0-9_-]*) echo "$cmd: bad user name" >&2; exit 2 ;; esac
    case "$folder" in ''|*[!A-Za-z0-9_-]*) echo "$cmd: bad folder name" >&2; exit 2 ;; esac
    rt="$(cat "$state/runtime")"
    target="$rt/home/$name/Maildir"
    [ "$folder" = INBOX ] || target="$target/.$folder"
    [ -d "$target/cur" ] || { echo "$cmd: no folder $folder for $name" >&2; exit 1; }
    [ "$cmd" = add-mail ] || { echo "$target"; exit 0; }
    n=0
    for f in "${@:5}"; do
      n=$((n + 1))
      # The Maildir way: written in tmp/, then renamed into cur/, so Dovecot never lists a half-copied mail.
      unique="$((1800000000 + n)).M${n}P$$.zedo"
      cp "$f" "$target/tmp/$unique"
      chown "$MAIL_UID:$MAIL_GID" "$target/tmp/$unique"
      mv "$target/tmp/$unique" "$target/cur/$unique:2,"
    done ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
