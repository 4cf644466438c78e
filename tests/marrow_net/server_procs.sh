# Ports and processes of the test servers, sourced by servers.sh and cyrus.sh (PY names the Python to use).

free_ports() {
  # Binds all at once so the ports differ; a small race with other programs remains and start retries.
  "$PY" - "$1" <<'PYEOF'
import socket, sys
socks = []
for _ in range(int(sys.argv[1])):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); socks.append(s)
print(" ".join(str(s.getsockname()[1]) for s in socks))
for s in socks: s.close()
PYEOF
}

# True when process pid itself holds a listening socket on 127.0.0.1:port. Answering on the port is not
# enough: another run may have taken the port between free_ports and our bind, and then our server has
# failed while theirs answers.
listens() {
  local port="$1" pid="$2" want sl addr rem st rest inode fds
  want="$(printf '0100007F:%04X' "$port")"
  fds="$(ls -l "/proc/$pid/fd" 2>/dev/null)" || return 1
  while read -r sl addr rem st _ _ _ _ _ inode rest; do
    if [ "$addr" = "$want" ] && [ "$st" = 0A ] && [[ "$fds" == *"socket:[$inode]"* ]]; then return 0; fi
  done < /proc/net/tcp
  return 1
}

wait_port() {
  # Up to a minute on a loaded machine; a server that failed to start (a taken port) ends at once.
  local port="$1" pid="$2" i
  for i in $(seq 1 600); do
    listens "$port" "$pid" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Ends a server: SIGTERM, then SIGKILL after ten seconds.
end_pid() {
  local pid="$1" i
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
