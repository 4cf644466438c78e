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
# The answers to LIST and UIDL:
#   extra        " 1 extra fields" after the value of every line (RFC 1939 lets a server add more)
# The answer to RETR N:
#   empty N      "+OK" and the end line at once (Dovecot never hears the command)
#   short N      the first three lines of the message only, under Dovecot's "+OK n octets"
#   shortbare N  the same under a bare "+OK"
# DELE:
#   pause-dele   the first DELE waits: the relay writes the file dele-seen beside MODE_FILE (under a
#                temporary name, then renamed) and sends the command on once the file dele-go is there
#   pop3_relay.py PORT_FILE DOVECOT_POP3_PORT CERT KEY MODE_FILE
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts. The test
# writes MODE_FILE the same way, so the relay never reads half of it.
import os, socket, sys, threading, time

sys.dont_write_bytecode = True   # no cache files in the source tree
from tls_relay import close as shut, serve_tls

port_file, dovecot_port, cert, key, mode_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]


def mode():
    try:
        with open(mode_file) as f:
            words = f.readline().split()
    except OSError:
        words = []
    return (words[0], int(words[1]) if len(words) > 1 else 0) if words else ("whole", 0)


def spoil(lines, how, n):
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
                if verb == b"UIDL" and len(words) == 1 and how not in ("whole", "extra", "empty", "short",
                                                                       "shortbare", "pause-dele"):
                    if how == "refuse":
                        self.client.sendall(b"-ERR UIDL is not available now\r\n")
                        continue
                    self.rewrite = lambda status, body, how=how, n=n: status + b"".join(spoil(body, how, n))
                elif verb in (b"LIST", b"UIDL") and len(words) == 1 and how == "extra":
                    self.rewrite = lambda status, body: status + b"".join(l[:-2] + b" 1 extra fields\r\n"
                                                                          for l in body)
                elif verb == b"RETR" and len(words) == 2 and words[1] == str(n).encode():
                    if how == "empty":
                        self.client.sendall(b"+OK\r\n.\r\n")
                        continue
                    if how in ("short", "shortbare"):
                        self.rewrite = lambda status, body, how=how: spoil_retr(status, body, how)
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
