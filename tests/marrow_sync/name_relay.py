#!/usr/bin/env python3
# A server that names folders in 8-bit, made of the test Dovecot: Dovecot 2.3 lists every name in valid modified
# UTF-7 whatever its folders are called on disk, so this relay (implicit TLS towards the client, plain towards
# Dovecot's IMAP port) writes the names given as WIRE=LISTED pairs the way such a server does in its LIST and
# STATUS answers, and turns them back in the client's commands. Mail, UIDs and flags are Dovecot's own.
# With --replace-list=FILE, while FILE exists (its first line a name as Dovecot lists it, the rest any bytes),
# the LIST line of that folder is replaced by those bytes: a line a hostile or broken server writes.
#   name_relay.py PORT_FILE DOVECOT_PORT CERT KEY [--replace-list=FILE] [DOVECOT_NAME=SERVER_BYTES_AS_UTF8 ...]
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts.
import os, socket, ssl, sys, threading

port_file, dovecot_port, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
pairs = []
replace_file = None
for arg in sys.argv[5:]:
    if arg.startswith("--replace-list="):
        replace_file = arg[len("--replace-list="):]
        continue
    ours, theirs = arg.split("=", 1)
    pairs.append((ours.encode(), theirs.encode("utf-8")))

def replaced(line):
    if replace_file is None or not line.startswith(b"* LIST"):
        return line
    try:
        with open(replace_file, "rb") as f:
            name, _, bad = f.read().partition(b"\n")
    except OSError:
        return line
    for form in (b'"' + name + b'"', name):
        if line.endswith(b" " + form + b"\r\n"):
            return bad
    return line

def astring(b):
    return b if all(0x21 <= c < 0x7f and c not in b'(){%*"\\' for c in b) else b'"' + b + b'"'

def to_client(line):
    line = replaced(line)
    if line.startswith(b"* LIST") or line.startswith(b"* STATUS"):
        for ours, theirs in pairs:
            for form in (b'"' + ours + b'"', ours):
                line = line.replace(b" " + form + b"\r\n", b" " + astring(theirs) + b"\r\n")
                line = line.replace(b" " + form + b" (", b" " + astring(theirs) + b" (")
    return line

def to_server(line):
    # A name in ASCII (a broken modified UTF-7) Dovecot takes as it is; one in 8-bit it would refuse.
    for ours, theirs in pairs:
        if theirs.isascii():
            continue
        for form in (b'"' + theirs + b'"', theirs):
            if b" " + form in line:
                line = line.replace(b" " + form, b' "' + ours + b'"')
    return line

def pump(src, dst, rewrite):
    buf = b""
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            buf += data
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                dst.sendall(rewrite(line + b"\n"))
            # Literal bytes (a message APPENDed or fetched) go on as they come.
            if len(buf) > 4096:
                dst.sendall(buf)
                buf = b""
    except OSError:
        pass
    finally:
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

def serve(client):
    try:
        server = socket.create_connection(("127.0.0.1", dovecot_port))
    except OSError:
        client.close()
        return
    threading.Thread(target=pump, args=(server, client, to_client), daemon=True).start()
    pump(client, server, to_server)

ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
while True:
    raw, _ = listener.accept()
    try:
        client = ctx.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()
        continue
    threading.Thread(target=serve, args=(client,), daemon=True).start()
