"""SMTP sink for the transport tests: AUTH PLAIN/LOGIN against its users (--user, once per user; one password),
STARTTLS or implicit TLS,
and every accepted message stored byte for byte as NNNN.eml with its envelope in NNNN.json.
Recipients listed in the file "refuse" of the store folder (one address a line) are refused with 550."""
import argparse
import asyncio
import itertools
import json
import os
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--store", required=True)
    ap.add_argument("--user", required=True, action="append")
    ap.add_argument("--password", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--implicit-tls", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.store, exist_ok=True)
    counter = itertools.count(1)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") in args.user
              and auth_data.password.decode("utf-8", "replace") == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data.login.decode("utf-8", "replace") if ok else None)

    class Store:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            refused = set()
            try:
                with open(os.path.join(args.store, "refuse")) as f:
                    refused = {line.strip().lower() for line in f if line.strip()}
            except OSError:
                pass
            if address.lower() in refused:
                return "550 5.1.1 mailbox unavailable"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            n = next(counter)
            base = os.path.join(args.store, "%04d" % n)
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".json.tmp", "w") as f:
                json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                           "login": session.auth_data if session.authenticated else None}, f)
            os.rename(base + ".json.tmp", base + ".json")
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 OK stored"

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.cert, args.key)
    handler = Store()

    def factory():
        return SMTP(handler, hostname="sink.test", authenticator=authenticator, auth_required=True,
                    auth_require_tls=False, tls_context=None if args.implicit_tls else ctx,
                    data_size_limit=64 * 1024 * 1024)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=args.port, ssl=ctx if args.implicit_tls else None))
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
