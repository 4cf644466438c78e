#!/usr/bin/env python3
# A server that names folders in 8-bit, made of the test Dovecot: Dovecot 2.3 lists every name in valid modified
# UTF-7 whatever its folders are called on disk, so this relay (implicit TLS towards the client, plain towards
# Dovecot's IMAP port) writes the names given as WIRE=LISTED pairs the way such a server does in its LIST and
# STATUS answers, and turns them back in the client's commands. Mail, UIDs and flags are Dovecot's own.
# With --replace-list=FILE, while FILE exists (its first line a name as Dovecot lists it, the rest any bytes),
# the LIST line of that folder is replaced by those bytes: a line a hostile or broken server writes.
#   name_relay.py PORT_FILE DOVECOT_PORT CERT KEY [--replace-list=FILE] [--faults=FILE]
#                 [DOVECOT_NAME=SERVER_BYTES_AS_UTF8 ...]
# The listening port is written to PORT_FILE (under a temporary name, then renamed) once it accepts.
#
# With --faults, FILE (read anew for each connection; missing or empty: none) names one way a server's FETCH
# answers go wrong, as "KIND UID FOLDER" (UID "*": every message's answer; FOLDER as Dovecot names it, the answers
# while it is selected):
#   badflag  a control byte in a flag keyword (the line cannot be read)
#   biguid   the UID written as 4294967296, beyond 32 bits (the line cannot be read)
#   nilbody  BODY[] NIL: the server could not hand the message
#   split    the answer in two parts, FLAGS first and the rest after it (RFC 3501 allows it)
#   noflags  the FLAGS item left out
#   drop     the whole answer left out (the rest of the answer and its tagged OK as they are)
#   keyword  a keyword "$a[b" (legal: '[' is an atom's byte) among the flags, in FETCH answers and in SELECT's
#            FLAGS and PERMANENTFLAGS
#   items    INTERNALDATE, X-GM-MSGID and X-GM-LABELS items before the others
#   unsolicited  beside the answer, the server's own news of the message: "* n FETCH (UID u FLAGS (...))" with
#            the flags it holds (after a states answer, before a body's)
#   noexists the SELECT answer without its "* n EXISTS"
#   dropline the answer that holds no body left out (one line of a states answer)
#   shortbody the BODY[] literal cut to its first three lines
#   partial  BODY[] written as BODY[]<0> (a piece from an origin, not the message)
#   section  BODY[] written as BODY[1] (a part, not the message)
#   nouidplus UIDPLUS left out of every capability list (UID and FOLDER as for the others, not read): a server
#            without UID EXPUNGE
#   cutnosize the body's answer without its RFC822.SIZE, and the BODY[] literal cut to its first three lines
#   longbody the BODY[] literal with a line more than the message (RFC822.SIZE as it was)
#   zeroexists every "* n EXISTS" written as "* 0 EXISTS"
#   olduid   the states answer (one with RFC822.SIZE, no body) of the message written with the UID below its own
#   atomname (UID and FOLDER not read) a STATUS answer's name with a space in it written unquoted, as an atom
#            (GNU imap4d)
#   barelf   (UID and FOLDER not read) a continuation request ("+ ...") ended with a bare LF, as GNU imap4d
#            answers AUTHENTICATE
# These take UID "*" and FOLDER "*" (every folder) too:
#   afterok  the SELECT answer counts one message less, and the right count comes as "* n EXISTS" right after the
#            tagged OK, in the same write (as when mail arrives while the server answers)
#   splitexists  as afterok, but "* n EXI" comes with the OK and "STS" only before the next answer
#   expunge  before the first states UID FETCH of a closed UID set (a fetch, not a listing), the message with that
#            UID is expunged on Dovecot by a second client (--side-login=USER:PASSWORD), so that Dovecot's answer
#            carries its EXPUNGE (RFC 3501 7.4.1)
#   tlsclose half of the first FETCH answer, then TLS ended cleanly (close_notify); the TCP connection stays open
#   stall    the first FETCH answer, then nothing more on that connection (the connection stays open)
#   trickle  from the first FETCH answer on, every answer a byte per 50 ms
#   cronly   from the first FETCH answer on, every answer ended by CR alone
import imaplib, re, select, socket, sys, threading, time

sys.dont_write_bytecode = True   # no cache files in the source tree
from tls_relay import close, serve_tls

args = sys.argv[5:]
fault_file = None
for arg in list(args):
    if arg.startswith("--faults="):
        fault_file = arg[len("--faults="):]
        args.remove(arg)
port_file, dovecot_port, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
pairs = []
replace_file = None
side_login = None
expunged_once = set()   # (folder, UID) a second client expunged: once per relay, whatever the connection
for arg in args:
    if arg.startswith("--replace-list="):
        replace_file = arg[len("--replace-list="):]
        continue
    if arg.startswith("--side-login="):
        side_login = arg[len("--side-login="):].split(":", 1)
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

def current_fault():
    if not fault_file:
        return None
    try:
        with open(fault_file) as f:
            words = f.read().split()
    except OSError:
        return None
    return tuple(words) if len(words) == 3 else None

FETCH = re.compile(rb"\* (\d+) FETCH \(", re.I)
FLAGS = re.compile(rb"FLAGS \(([^)]*)\)", re.I)
LITERAL = re.compile(rb"\{(\d+)\}\r?\n")

EXISTS = re.compile(rb"\* \d+ EXISTS\r?\n$", re.I)
SELECT_FLAGS = re.compile(rb"^\* (?:FLAGS \(|OK \[PERMANENTFLAGS \()", re.I)

STREAM_FAULTS = ("afterok", "splitexists", "expunge", "tlsclose", "stall", "trickle", "cronly")

def in_fault_folder(fault, state):
    selected = state.get("selected")
    return bool(fault) and selected is not None and (fault[2] == "*" or fault[2].encode() == selected)

def with_stream_fault(response, fault, state):
    """What the stream faults make of one whole answer: the bytes to send now."""
    kind = fault[0]
    if kind in ("afterok", "splitexists"):
        if state.get("select_pending"):
            if EXISTS.match(response):
                n = int(response.split()[1])
                if n > 0:
                    state["exists"] = n
                    return b"* %d EXISTS\r\n" % (n - 1)
            elif not response.startswith(b"*") and not response.startswith(b"+"):
                state["select_pending"] = False
                n = state.pop("exists", None)
                if n is not None:
                    late = b"* %d EXISTS\r\n" % n
                    if kind == "afterok":
                        return response + late
                    state["hold_next"] = late[6:]
                    return response + late[:6]
        return response
    if kind in ("tlsclose", "stall", "trickle", "cronly") and FETCH.match(response):
        state["faulting"] = True
    if not state.get("faulting"):
        return response
    if kind == "cronly" and response.endswith(b"\r\n"):
        return response[:-2] + b"\r"
    return response

def side_expunge(folder, uid):
    """Expunges one message as a second client would."""
    imap = imaplib.IMAP4("127.0.0.1", dovecot_port)
    imap.login(side_login[0], side_login[1])
    imap.select('"%s"' % folder.decode())
    imap.uid("STORE", uid, "+FLAGS.SILENT", "(\\Deleted)")
    imap.expunge()
    imap.logout()

UID_STATES = re.compile(rb"^\S+ UID FETCH ([0-9:,]+) \(UID FLAGS RFC822\.SIZE\)", re.I)

def with_fault(response, fault, state):
    """A whole FETCH answer (literals included) as the fault makes it; others as they are."""
    selected = state.get("selected")
    if fault and fault[0] == "nouidplus":
        return re.sub(rb" UIDPLUS\b", b"", response, flags=re.I) if b"CAPABILITY" in response.upper() else response
    if fault and fault[0] == "atomname":
        named = re.match(rb'\* STATUS "((?:[^"\\]|\\.)* (?:[^"\\]|\\.)*)" \(', response, re.I)
        return b"* STATUS " + named.group(1) + response[named.end() - 2:] if named else response
    if fault and fault[0] == "barelf":
        return response[:-2] + b"\n" if response.startswith(b"+") and response.endswith(b"\r\n") else response
    if fault and fault[0] in STREAM_FAULTS:
        return with_stream_fault(response, fault, state) if in_fault_folder(fault, state) else response
    if not fault or fault[2].encode() != selected:
        return response
    kind, target, _ = fault
    if kind == "noexists" and EXISTS.match(response):
        return b""
    if kind == "zeroexists" and EXISTS.match(response):
        return b"* 0 EXISTS\r\n"
    if kind == "keyword" and SELECT_FLAGS.match(response):
        at = SELECT_FLAGS.match(response).end()
        return response[:at] + b"$a[b " + response[at:]
    m = FETCH.match(response)
    if not m:
        return response
    literal = LITERAL.search(response)
    head = response[:literal.start()] if literal else response
    uid = re.search(rb"\bUID (\d+)", head, re.I)
    flags = FLAGS.search(head)
    if uid and flags:
        state.setdefault("flags", {})[(selected, uid.group(1))] = flags.group(1)
    if target != "*" and (not uid or uid.group(1) != target.encode()):
        return response
    rest = response[len(head):]
    if kind == "drop":
        return b""
    if kind == "badflag":
        if flags:
            inner = b"Bad\x01Key" + (b" " + flags.group(1) if flags.group(1) else b"")
            head = head[:flags.start()] + b"FLAGS (" + inner + b")" + head[flags.end():]
        return head + rest
    if kind == "keyword":
        if flags:
            head = head[:flags.start()] + b"FLAGS ($a[b" + (b" " + flags.group(1) if flags.group(1) else b"") + b")" + head[flags.end():]
        return head + rest
    if kind == "items":
        return (head[:m.end()] + b'INTERNALDATE "17-Jul-1996 02:44:25 -0700" X-GM-MSGID 1278455344230334865'
                + b' X-GM-LABELS (\\Inbox "a b") ' + head[m.end():] + rest)
    if kind == "unsolicited":
        known = state.get("flags", {}).get((selected, uid.group(1))) if uid else None
        if known is None:
            return response
        news = b"* " + m.group(1) + b" FETCH (UID " + uid.group(1) + b" FLAGS (" + known + b"))\r\n"
        return response + news if not literal else news + response
    if kind == "dropline":
        return response if literal else b""
    if kind == "olduid":
        if literal or not re.search(rb"\bRFC822\.SIZE \d+", head, re.I):
            return response
        return re.sub(rb"\bUID \d+", b"UID " + str(int(target) - 1).encode(), head, count=1, flags=re.I) + rest
    if kind in ("cutnosize", "longbody"):
        body = re.search(rb"BODY\[\] \{(\d+)\}\r?\n", response, re.I)
        if not body:
            return response
        data = response[body.end():body.end() + int(body.group(1))]
        before = response[:body.start()]
        if kind == "cutnosize":
            data = b"".join(data.splitlines(True)[:3])
            before = re.sub(rb"RFC822\.SIZE \d+ ?", b"", before, flags=re.I)
        else:
            data += b"X-Not-Of-The-Message: yes\r\n"
        return (before + b"BODY[] {" + str(len(data)).encode() + b"}\r\n" + data
                + response[body.end() + int(body.group(1)):])
    if kind in ("shortbody", "partial", "section"):
        body = re.search(rb"BODY\[\] \{(\d+)\}\r?\n", response, re.I)
        if not body:
            return response
        if kind == "partial":
            return response[:body.start()] + b"BODY[]<0>" + response[body.start() + 6:]
        if kind == "section":
            return response[:body.start()] + b"BODY[1]" + response[body.start() + 6:]
        data = response[body.end():body.end() + int(body.group(1))]
        cut = b"".join(data.splitlines(True)[:3])
        return (response[:body.start()] + b"BODY[] {" + str(len(cut)).encode() + b"}\r\n" + cut
                + response[body.end() + int(body.group(1)):])
    if kind == "biguid":
        return re.sub(rb"\bUID \d+", b"UID 4294967296", head, count=1, flags=re.I) + rest
    if kind == "nilbody":
        body = re.search(rb"BODY\[\] \{(\d+)\}\r?\n", response, re.I)
        if not body:
            return response
        return response[:body.start()] + b"BODY[] NIL" + response[body.end() + int(body.group(1)):]
    if literal or not flags:
        return response
    items = (head[m.end():flags.start()] + head[flags.end():]).rstrip(b"\r\n")
    items = re.sub(rb"  +", b" ", items).strip().replace(b" )", b")")
    if kind == "noflags":
        if items in (b")", b""):
            return b""   # nothing but the flags: the whole answer left out
        return head[:m.end()] + items + b"\r\n"
    if kind == "split":
        if items in (b")", b""):
            return response
        uid_item = b"UID " + uid.group(1) + b" " if uid else b""
        return (head[:m.end()] + uid_item + flags.group(0) + b")\r\n" + head[:m.end()] + items + b"\r\n")
    return response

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

SELECT = re.compile(rb'^\S+ (?:SELECT|EXAMINE) (?:"([^"]*)"|(\S+))', re.I)

def pump_commands(src, dst, state, fault):
    buf = b""
    try:
        while True:
            # The answers' thread may end TLS on this connection: it is not read meanwhile (one TLS object is
            # not read and shut down at once), and after it nothing more.
            if state.get("quiet"):
                state["paused"] = True
                return
            if not src.pending() and not select.select([src], [], [], 0.05)[0]:
                continue
            data = src.recv(65536)
            if not data:
                break
            buf += data
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line = to_server(line + b"\n")
                selected = SELECT.match(line)
                if selected:
                    state["selected"] = selected.group(1) if selected.group(1) is not None else selected.group(2)
                    state["select_pending"] = True
                states = UID_STATES.match(line)
                if (fault and fault[0] == "expunge" and states and in_fault_folder(fault, state)
                        and (state["selected"], fault[1]) not in expunged_once):
                    expunged_once.add((state["selected"], fault[1]))
                    side_expunge(state["selected"], fault[1])
                dst.sendall(line)
            # Literal bytes (a message APPENDed) go on as they come.
            if len(buf) > 4096:
                dst.sendall(buf)
                buf = b""
    except OSError:
        pass
    finally:
        if not state.get("tls_ended"):
            close(src, dst)

def pump_answers(src, dst, fault, state):
    # Whole answers, a literal's bytes and the line that goes on after them included, so that a FETCH answer
    # is rewritten as one.
    buf = b""
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            buf += data
            start = scan = 0
            while True:
                end = buf.find(b"\n", scan)
                if end < 0:
                    break
                literal = re.search(rb"\{(\d+)\}\r?$", buf[scan:end + 1].rstrip(b"\n"))
                if literal:
                    after = end + 1 + int(literal.group(1))
                    if after > len(buf):
                        break
                    scan = after
                    continue
                send(dst, with_fault(to_client(buf[start:end + 1]), fault, state), fault, state)
                start = scan = end + 1
            buf = buf[start:]
    except TlsEnded:
        # The client's TCP connection stays open (until the relay ends): only its reading of TLS shows the end.
        close(src)
        keep.append(dst)
        return
    except OSError:
        pass
    finally:
        if state.get("stalled") or state.get("tls_ended"):
            state["done"] = True
        else:
            close(src, dst)

class TlsEnded(Exception):
    pass

keep = []   # connections whose TLS ended, held open

def send(dst, data, fault, state):
    """Sends one answer as the fault has it go out."""
    held = state.pop("held", None)
    if held:
        data = held + data
    if "hold_next" in state:   # the rest of this answer, sent before the next
        state["held"] = state.pop("hold_next")
    if state.get("stalled"):
        return
    kind = fault[0] if fault else None
    if not state.get("faulting") or kind not in ("tlsclose", "stall", "trickle"):
        dst.sendall(data)
        return
    if kind == "stall":
        dst.sendall(data)
        state["stalled"] = True
    elif kind == "trickle":
        for i in range(len(data)):
            dst.sendall(data[i:i + 1])
            time.sleep(0.05)
    else:
        dst.sendall(data[:max(1, len(data) // 2)])
        state["tls_ended"] = True
        state["quiet"] = True
        while not state.get("paused"):
            time.sleep(0.01)
        dst.settimeout(1)
        try:
            dst.unwrap()   # close_notify; the client's answer to it is not waited for
        except (OSError, ValueError):
            pass
        raise TlsEnded()

def serve(client):
    try:
        server = socket.create_connection(("127.0.0.1", dovecot_port))
    except OSError:
        client.close()
        return
    state = {}   # the folder selected last, as Dovecot names it, and what the fault is doing
    fault = current_fault()
    threading.Thread(target=pump_answers, args=(server, client, fault, state), daemon=True).start()
    pump_commands(client, server, state, fault)

serve_tls(port_file, cert, key, serve)
