#!/usr/bin/env python3
# A POP3 server whose listings, messages or deletions go wrong, made of the test Dovecot: this relay (implicit
# TLS towards the client, plain towards Dovecot's POP3 port) passes every command and answer as it is, except
# what the first line of MODE_FILE names when a command comes. The answer to UIDL:
#   whole        as Dovecot gave it
#   refuse       "-ERR" instead (Dovecot never hears the command)
#   drop N       the line of message N left out
#   bare N       the line of message N without its UIDL ("N")
#   control N    a control byte (0x01) in the UIDL of message N
#   renumber N   the line of message N under a number beyond the maildrop
#   twice N      the line of message N given twice
#   tab N        a tab after the number of message N ("N\t uidl")
#   nul N        a NUL byte after the number of message N ("N\0 uidl")
#   sameuid N M  the line of message M under the unique-id of message N (one unique-id for two messages)
# The answers to LIST and UIDL:
#   extra        " 1 extra fields" after the value of every line (RFC 1939 lets a server add more)
# The answer to RETR N:
#   empty N      "+OK" and the end line at once (Dovecot never hears the command)
#   short N      the first three lines of the message only, under Dovecot's "+OK n octets"
#   shortbare N  the same under a bare "+OK"
# Courier's POP3 (RFC 6856):
#   courier      CAPA offers UTF8; the relay takes the UTF8 command itself. Until a client sent it, RETR of a
#                message whose headers hold 8-bit bytes is answered with a notice in its place ("+OK n
#                octets" of the notice: a length LIST does not give)
#   courier-refuse  the same, but the UTF8 command is refused
# DELE and the end of the session:
#   pause-dele   the first DELE waits: the relay writes the file dele-seen beside MODE_FILE (under a
#                temporary name, then renamed) and sends the command on once the file dele-go is there
#   cut-dele     the line is closed when the first DELE comes (Dovecot never hears it, nor QUIT)
#   stall-quit   RSET and QUIT are never answered (Dovecot never hears them)
#   pop3_relay.py PORT_FILE DOVECOT_POP3_PORT CERT KEY MODE_FILE
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts. The test
# writes MODE_FILE the same way, so the relay never reads half of it. Each line of MODE_FILE is one mode; the
# first one decides where modes would clash.
import os, socket, sys, threading, time

sys.dont_write_bytecode = True   # no cache files in the source tree
from tls_relay import close as shut, serve_tls

port_file, dovecot_port, cert, key, mode_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]


def modes():
    try:
        with open(mode_file) as f:
            lines = [line.split() for line in f]
    except OSError:
        lines = []
    out = [(words[0], [int(w) for w in words[1:]]) for words in lines if words]
    return out or [("whole", [])]


def mode():
    how, args = modes()[0]
    return how, args[0] if args else 0


def has(how):
    return next((args for h, args in modes() if h == how), None)


def spoil(lines, how, n, args=()):
    if how == "sameuid":
        uids = {l.split(b" ", 1)[0]: l.split(b" ", 1)[1] for l in lines if b" " in l}
        source, target = str(args[0]).encode(), str(args[1]).encode()
        if source not in uids or target not in uids:
            return lines
        return [target + b" " + uids[source] if l.split(b" ", 1)[0] == target else l for l in lines]
    out = []
    for line in lines:
        number = line.split(b" ", 1)[0]
        if number != str(n).encode():
            out.append(line)
        elif how == "bare":
            out.append(number + b"\r\n")
        elif how == "control":
            out.append(line[:-3] + b"\x01" + line[-3:])
        elif how == "renumber":
            out.append(str(n + 1000).encode() + line[len(number):])
        elif how == "twice":
            out += [line, line]
        elif how in ("tab", "nul"):
            out.append(number + (b"\t" if how == "tab" else b"\x00") + line[len(number):])
        elif how != "drop":
            out.append(line)
    return out


def spoil_retr(status, body, how):
    if how == "shortbare":
        status = b"+OK\r\n"
    return status + b"".join(body[:3])


# Courier's words for a message it will not hand a client that did not ask for UTF8.
NOTICE = (b"From: Courier mail server\r\nSubject: Cannot display Unicode content\r\n\r\n"
          b"This E-mail message was determined to be Unicode-formatted\r\n"
          b"but your E-mail reader does not support Unicode E-mail.\r\n")


def eight_bit_headers(body):
    for line in body:
        if line in (b"\r\n", b"\n"):
            return False
        if any(b >= 0x80 for b in line):
            return True
    return False


def courier_retr(status, body, utf8):
    if utf8 or not eight_bit_headers(body):
        return status + b"".join(body)
    return b"+OK %d octets follow.\r\n" % len(NOTICE) + NOTICE


def wait_for_go():
    folder = os.path.dirname(os.path.abspath(mode_file))
    seen, go = os.path.join(folder, "dele-seen"), os.path.join(folder, "dele-go")
    if os.path.exists(go):
        return
    with open(seen + ".part", "w") as f:
        f.write("DELE\n")
    os.rename(seen + ".part", seen)
    while not os.path.exists(go):
        time.sleep(0.05)


class Connection:
    def __init__(self, client, server):
        self.client, self.server = client, server
        # While a changed multi-line answer is awaited: a function of its first line and its body lines
        # (the end line left out) that gives what the client gets instead.
        self.rewrite = None
        self.utf8 = False

    def from_client(self):
        buf = b""
        while True:
            data = self.client.recv(65536)
            if not data:
                return
            buf += data
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line += b"\n"
                words = line.split()
                verb = words[0].upper() if words else b""
                how, n = mode()
                courier = has("courier") is not None or has("courier-refuse") is not None
                if has("cut-dele") is not None and verb == b"DELE":
                    raise OSError("the line is cut at DELE")   # both ends are closed by serve()
                if has("stall-quit") is not None and verb in (b"QUIT", b"RSET"):
                    continue
                if courier and verb == b"UTF8":
                    self.utf8 = has("courier") is not None
                    self.client.sendall(b"+OK UTF8 enabled\r\n" if self.utf8 else b"-ERR not now\r\n")
                    continue
                if courier and verb == b"CAPA":
                    self.rewrite = lambda status, body: status + b"".join(body) + b"UTF8\r\n"
                elif courier and verb == b"RETR":
                    self.rewrite = lambda status, body: courier_retr(status, body, self.utf8)
                elif verb == b"UIDL" and len(words) == 1 and has("sameuid") is not None:
                    self.rewrite = lambda status, body, args=has("sameuid"): status + b"".join(
                        spoil(body, "sameuid", 0, args))
                elif verb == b"UIDL" and len(words) == 1 and how not in ("whole", "extra", "empty", "short",
                                                                         "shortbare", "pause-dele", "courier",
                                                                         "courier-refuse", "cut-dele", "stall-quit"):
                    if how == "refuse":
                        self.client.sendall(b"-ERR UIDL is not available now\r\n")
                        continue
                    self.rewrite = lambda status, body, how=how, n=n: status + b"".join(spoil(body, how, n))
                elif verb in (b"LIST", b"UIDL") and len(words) == 1 and how == "extra":
                    self.rewrite = lambda status, body: status + b"".join(l[:-2] + b" 1 extra fields\r\n"
                                                                          for l in body)
                elif verb == b"RETR" and len(words) == 2 and has("empty") == [int(words[1])]:
                    self.client.sendall(b"+OK\r\n.\r\n")
                    continue
                elif verb == b"RETR" and len(words) == 2 and (has("short") == [int(words[1])]
                                                              or has("shortbare") == [int(words[1])]):
                    bare = has("shortbare") is not None
                    self.rewrite = lambda status, body, bare=bare: spoil_retr(status, body,
                                                                              "shortbare" if bare else "short")
                elif verb == b"DELE" and how == "pause-dele":
                    wait_for_go()
                self.server.sendall(line)

    def from_server(self):
        buf = b""
        status = None
        body = []
        while True:
            data = self.server.recv(65536)
            if not data:
                return
            buf += data
            if self.rewrite is None:
                self.client.sendall(buf)
                buf = b""
                continue
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line += b"\n"
                if status is None:
                    if not line.startswith(b"+OK"):
                        self.rewrite = None
                        self.client.sendall(line + buf)
                        buf = b""
                        break
                    status = line
                elif line == b".\r\n":
                    self.client.sendall(self.rewrite(status, body) + line + buf)
                    buf = b""
                    status, body = None, []
                    self.rewrite = None
                    break
                else:
                    body.append(line)


def close(*socks):
    shut(*socks)
    for s in socks:
        s.close()


def serve(client):
    try:
        server = socket.create_connection(("127.0.0.1", dovecot_port))
    except OSError:
        client.close()
        return
    c = Connection(client, server)

    def run(pump):
        try:
            pump()
        except OSError:
            pass
        finally:
            close(client, server)

    threading.Thread(target=run, args=(c.from_server,), daemon=True).start()
    run(c.from_client)


serve_tls(port_file, cert, key, serve)
