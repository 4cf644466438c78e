#!/usr/bin/env python3
# A server whose answers to the commands that change a folder go wrong the ways the RFCs allow or a line does:
# implicit TLS towards the client, plain towards the test Dovecot's IMAP port; mail, UIDs and flags are Dovecot's.
#   op_relay.py PORT_FILE DOVECOT_PORT CERT KEY FAULTS_FILE
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts.
# FAULTS_FILE is read at every command (missing or empty: none), one fault a line:
#   nouidplus         UIDPLUS left out of every capability list: a server without UID EXPUNGE
#   copyuid-reversed  a COPYUID code's two sets written from their last UID to their first ("1:2 5:6" as
#                     "2,1 6,5"): the same pairs, not in the order of the UIDs (RFC 4315 allows it)
#   nosearch          the answer to UID SEARCH DELETED without its "* SEARCH" line (the tagged OK as it is)
#   cut REGEX         the first command that matches REGEX goes to Dovecot, which does it; once its tagged
#                     answer comes, both connections are closed before the client sees it, and the line is taken
#                     out of FAULTS_FILE (one cut a line)
#   hold REGEX        as cut, but once the tagged answer comes the client is left waiting for it, the line up:
#                     FAULTS_FILE.held is written (the command's text) for the test, which then kills the client
import os, re, socket, sys, threading

sys.dont_write_bytecode = True   # no cache files in the source tree
from tls_relay import close, serve_tls

port_file, dovecot_port, cert, key, faults_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
lock = threading.Lock()
LITERAL = re.compile(rb"\{(\d+)\+?\}\r?\n$")
COPYUID = re.compile(rb"\[COPYUID (\d+) ([0-9:,]+) ([0-9:,]+)\]", re.I)


def faults():
    try:
        with open(faults_file) as f:
            return [line.strip() for line in f if line.strip()]
    except OSError:
        return []


def take_fault(line):
    """Takes the fault line out of the file: a cut happens once."""
    with lock:
        left = [f for f in faults() if f != line]
        with open(faults_file + ".tmp", "w") as f:
            f.write("".join(l + "\n" for l in left))
        os.rename(faults_file + ".tmp", faults_file)


def expanded(uid_set):
    out = []
    for part in uid_set.split(b","):
        a, _, b = part.partition(b":")
        lo, hi = int(a), int(b or a)
        out.extend(range(min(lo, hi), max(lo, hi) + 1))
    return out


def reversed_copyuid(m):
    source, target = expanded(m.group(2))[::-1], expanded(m.group(3))[::-1]
    join = lambda uids: b",".join(str(u).encode() for u in uids)
    return b"[COPYUID " + m.group(1) + b" " + join(source) + b" " + join(target) + b"]"


class Lines:
    """Splits a stream into protocol lines, each with the literals it announces."""

    def __init__(self):
        self.buf = b""

    def feed(self, data):
        self.buf += data
        out = []
        scan = 0
        start = 0
        while True:
            end = self.buf.find(b"\n", scan)
            if end < 0:
                break
            literal = LITERAL.search(self.buf[scan:end + 1])
            if literal:
                after = end + 1 + int(literal.group(1))
                if after > len(self.buf):
                    break
                scan = after
                continue
            out.append(self.buf[start:end + 1])
            start = scan = end + 1
        self.buf = self.buf[start:]
        return out


def pump_commands(src, dst, state):
    # An APPEND's literal goes once the server asked for it: its bytes are passed on as they come.
    literal_left = 0
    buf = b""
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            buf += data
            while buf:
                if literal_left:
                    piece, buf = buf[:literal_left], buf[literal_left:]
                    literal_left -= len(piece)
                    dst.sendall(piece)
                    continue
                end = buf.find(b"\n")
                if end < 0:
                    break
                line, buf = buf[:end + 1], buf[end + 1:]
                tag, _, command = line.partition(b" ")
                if tag not in state["commands"] and tag != b"":
                    state["commands"][tag] = command
                    for fault in faults():
                        kind, _, pattern = fault.partition(" ")
                        if kind in ("cut", "hold") and re.search(pattern.encode(), command):
                            take_fault(fault)
                            state[kind] = tag
                            break
                literal = LITERAL.search(line)
                if literal:
                    literal_left = int(literal.group(1))
                dst.sendall(line)
    except OSError:
        pass
    finally:
        close(src, dst)


def pump_answers(src, dst, state):
    lines = Lines()
    holding = False
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            for line in lines.feed(data):
                kinds = faults()
                tag = line.partition(b" ")[0]
                if state.get("cut") == tag:
                    close(src, dst)
                    return
                if state.get("hold") == tag:
                    command = state["commands"][tag]
                    with open(faults_file + ".held.tmp", "wb") as f:
                        f.write(command)
                    os.rename(faults_file + ".held.tmp", faults_file + ".held")
                    holding = True
                    return   # nothing more reaches the client; its end closes both lines
                if "nouidplus" in kinds and b"CAPABILITY" in line.upper():
                    line = re.sub(rb" UIDPLUS\b", b"", line, flags=re.I)
                if "copyuid-reversed" in kinds:
                    line = COPYUID.sub(reversed_copyuid, line)
                if "nosearch" in kinds and line.upper().startswith(b"* SEARCH"):
                    asked = [c for t, c in state["commands"].items() if t not in state["answered"]]
                    if any(re.match(rb"UID SEARCH DELETED\b", c, re.I) for c in asked):
                        continue
                if tag != b"*" and tag != b"+":
                    state["answered"].add(tag)
                dst.sendall(line)
    except OSError:
        pass
    finally:
        if not holding:
            close(src, dst)


def serve(client):
    try:
        server = socket.create_connection(("127.0.0.1", dovecot_port))
    except OSError:
        client.close()
        return
    state = {"commands": {}, "answered": set()}
    threading.Thread(target=pump_answers, args=(server, client, state), daemon=True).start()
    pump_commands(client, server, state)


serve_tls(port_file, cert, key, serve)
