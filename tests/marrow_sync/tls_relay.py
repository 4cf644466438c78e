# What the test relays in front of Dovecot share: a TLS listener on a free loopback port, announced in a file,
# that hands each client's connection to a function of the relay's own, and a way to end both sides at once.
import os, socket, ssl, threading


def close(*socks):
    for s in socks:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve_tls(port_file, cert, key, serve):
    """Accepts TLS clients for ever, each served by serve(client) on a thread of its own. The listening port is
    written to port_file under a temporary name, then renamed, so that a test never reads half of it."""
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
