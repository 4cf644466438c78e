#!/usr/bin/env python3
# A POP3 server whose UIDL listing is refused or spoilt, made of the test Dovecot: this relay (implicit TLS
# towards the client, plain towards Dovecot's POP3 port) passes every command and answer as it is, except the
# answer to UIDL, which it changes as the first line of MODE_FILE says when the command comes:
#   whole        as Dovecot gave it
#   refuse       "-ERR" instead (Dovecot never hears the command)
#   drop N       the line of message N left out
#   bare N       the line of message N without its UIDL ("N")
#   control N    a control byte (0x01) in the UIDL of message N
#   renumber N   the line of message N under a number beyond the maildrop
#   twice N      the line of message N given twice
#   pop3_relay.py PORT_FILE DOVECOT_POP3_PORT CERT KEY MODE_FILE
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts. The test
# writes MODE_FILE the same way, so the relay never reads half of it.
import socket, sys, threading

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
        elif how != "drop":
            out.append(line)
    return out


class Connection:
    def __init__(self, client, server):
        self.client, self.server = client, server
        self.uidl = None          # (how, n) while an answer to UIDL is awaited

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
                if line.strip().upper() == b"UIDL":
                    how, n = mode()
                    if how == "refuse":
                        self.client.sendall(b"-ERR UIDL is not available now\r\n")
                        continue
                    if how != "whole":
                        self.uidl = (how, n)
                self.server.sendall(line)

    def from_server(self):
        buf = b""
        listing = None
        while True:
            data = self.server.recv(65536)
            if not data:
                return
            buf += data
            if self.uidl is None:
                self.client.sendall(buf)
                buf = b""
                continue
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line += b"\n"
                if listing is None:
                    if not line.startswith(b"+OK"):
                        self.uidl = None
                        self.client.sendall(line + buf)
                        buf = b""
                        break
                    self.client.sendall(line)
                    listing = []
                elif line == b".\r\n":
                    how, n = self.uidl
                    self.client.sendall(b"".join(spoil(listing, how, n)) + line + buf)
                    buf = b""
                    listing = None
                    self.uidl = None
                    break
                else:
                    listing.append(line)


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
