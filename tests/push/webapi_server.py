#!/usr/bin/python3
"""Loopback stand-in for the mail service's web API, started by the push tests.

Usage: webapi_server.py DIR [CERT KEY]

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready. Every request is appended
to DIR/requests.log as one JSON line holding the raw request line, the raw header lines (with
their line endings) and the body. The answer for a request is chosen by its "func" query value
(user:login -> "login", mail:getIconInfo -> "icon", mail:getBubbleInfo -> "bubble", else
"other") and read from DIR/<name>.reply; DIR/<name>.status holds the HTTP status (default 200)
and DIR/<name>.delay a number of seconds to wait before answering. With CERT and KEY the server
speaks TLS.
"""
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

DIR = sys.argv[1]
LOCK = threading.Lock()
NAMES = {"user:login": "login", "mail:getIconInfo": "icon", "mail:getBubbleInfo": "bubble"}


def read_file(name, default=None):
    path = os.path.join(DIR, name)
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        request_line = self.rfile.readline(65537)
        if not request_line:
            return
        header_lines = []
        length = 0
        while True:
            line = self.rfile.readline(65537)
            if not line or line in (b"\r\n", b"\n"):
                break
            header_lines.append(line.decode("latin-1"))
            name, _, value = line.decode("latin-1").partition(":")
            if name.strip().lower() == "content-length":
                try:
                    length = int(value.strip())
                except ValueError:
                    length = 0
        body = self.rfile.read(length) if length > 0 else b""
        parts = request_line.decode("latin-1").split(" ")
        target = parts[1] if len(parts) > 1 else "/"
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)
        name = NAMES.get(query.get("func", [""])[0], "other")
        with LOCK:
            with open(os.path.join(DIR, "requests.log"), "a", encoding="utf-8") as log:
                log.write(json.dumps({"request_line": request_line.decode("latin-1"),
                                      "header_lines": header_lines,
                                      "body": body.decode("utf-8", "replace"),
                                      "name": name}) + "\n")
        delay = read_file(name + ".delay")
        if delay:
            time.sleep(float(delay))
        reply = read_file(name + ".reply")
        status = int(read_file(name + ".status", b"200" if reply is not None else b"404"))
        reply = reply or b""
        head = ("HTTP/1.1 %d Answer\r\nContent-Type: text/javascript\r\nContent-Length: %d\r\n"
                "Connection: close\r\n\r\n" % (status, len(reply))).encode("latin-1")
        try:
            self.wfile.write(head + reply)
            self.wfile.flush()
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) >= 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
