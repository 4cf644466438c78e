#!/usr/bin/python3
"""A second IMAP client for the folder tests: lists folders, counts messages, creates or deletes a folder.
   imap_peek.py PORT CAFILE USER PASSWORD list
   imap_peek.py PORT CAFILE USER PASSWORD count FOLDER
   imap_peek.py PORT CAFILE USER PASSWORD flagged FOLDER     (how many of its messages are \\Flagged)
   imap_peek.py PORT CAFILE USER PASSWORD create|delete FOLDER
   imap_peek.py PORT CAFILE USER PASSWORD copy FROM TO        (every message of FROM into TO)
   imap_peek.py PORT CAFILE USER PASSWORD append FOLDER FILE... (each file as one message, in this order)
Folder names are given and printed as the server has them on the wire. Prints one folder name a line (list) or a number (count); exits 1 when the server refuses."""
import imaplib
import re
import ssl
import sys

port, cafile, user, password, command = sys.argv[1:6]
context = ssl.create_default_context(cafile=cafile)
imap = imaplib.IMAP4_SSL("127.0.0.1", int(port), ssl_context=context)
imap.login(user, password)
if command == "list":
    status, lines = imap.list()
    for line in lines:
        text = line.decode()
        m = re.match(r'\((?P<flags>[^)]*)\) (?P<sep>"[^"]*"|NIL) (?P<name>.*)$', text)
        name = m.group("name").strip('"')
        sep = m.group("sep").strip('"')
        print(name.replace(sep, "/") if sep and sep != "NIL" else name)
elif command == "count":
    status, data = imap.select('"%s"' % sys.argv[6], readonly=True)
    if status != "OK":
        sys.exit(1)
    print(int(data[0]))
elif command == "flagged":
    status, _ = imap.select('"%s"' % sys.argv[6], readonly=True)
    if status != "OK":
        sys.exit(1)
    status, data = imap.uid("SEARCH", None, "FLAGGED")
    if status != "OK":
        sys.exit(1)
    print(len(data[0].split()))
elif command in ("create", "delete"):
    status, _ = getattr(imap, command)('"%s"' % sys.argv[6])
    if status != "OK":
        sys.exit(1)
elif command == "copy":
    status, _ = imap.select('"%s"' % sys.argv[6])
    if status != "OK":
        sys.exit(1)
    status, _ = imap.copy("1:*", '"%s"' % sys.argv[7])
    if status != "OK":
        sys.exit(1)
elif command == "append":
    for path in sys.argv[7:]:
        with open(path, "rb") as f:
            status, _ = imap.append('"%s"' % sys.argv[6], None, None, f.read())
        if status != "OK":
            sys.exit(1)
imap.logout()
