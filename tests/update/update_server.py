#!/usr/bin/python3
"""Loopback HTTP(S) server for the update tests.

Routes come from a JSON file read on every request: {"<path>": {"status": 200, "body": "text" | "file": "path",
"headers": [["K", "V"]], "noLength": false,
"requireProxyAuth": false}}. The request path is looked up as sent (an absolute URL when the
client speaks to us as a proxy), then without its query. Every request is appended to the log file as one JSON
line {"method", "path", "headers": [[name, value], ...], "body": base64}. The chosen port is written to the
port file once the server listens.
"""
import argparse
import base64
import json
import os
import ssl
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, fmt, *a):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            record = {
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            }
            with LOCK:
                with open(args.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(record) + "\n")
            try:
                with open(args.routes, encoding="utf-8") as f:
                    routes = json.load(f)
            except (OSError, ValueError):
                routes = {}
            route = routes.get(self.path) or routes.get(self.path.split("?", 1)[0])
            if route is not None and "file" in route and not os.path.isfile(route["file"]):
                route = None
            if route is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if route.get("requireProxyAuth") and not self.headers.get("Proxy-Authorization"):
                self.send_response(407)
                self.send_header("Proxy-Authenticate", 'Basic realm="zedo"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if "file" in route:
                with open(route["file"], "rb") as f:
                    payload = f.read()
            else:
                payload = route.get("body", "").encode("utf-8")
            self.send_response(route.get("status", 200))
            for k, v in route.get("headers", []):
                self.send_header(k, v)
            if not route.get("noLength", False):
                self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            try:
                self.wfile.write(payload)
            except (BrokenPipeError, ConnectionResetError):
                pass

        do_GET = handle_any
        do_POST = handle_any

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
