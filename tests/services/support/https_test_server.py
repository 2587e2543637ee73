#!/usr/bin/python3
"""A loopback HTTPS file server for the download tests.

Serves the files of one folder on 127.0.0.1 at an ephemeral port, with the given certificate
(plain http when the certificate argument is "-"), prints the port on its first line and
runs until the test stops it or a time limit passes, so that it never outlives the test that
started it. GET /redirect?to=<address> answers a redirect to that address. A few more paths
answer what client tests need: /_/authorization (the request's Authorization header as the
body), /_/not-found (404 with a body), /_/chunked (the file chunked.body sent in chunks, no
length), /_/events (three server-sent events 300 ms apart, then the end), /_/held/<name> (the
file <name>, sent only once a file <name>.release appears beside it, so that a test sees a
download while it runs), and POST or PUT to /_/echo (the method, a blank and the body)."""

import functools
import http.server
import ssl
import sys
import os
import threading
import time
import urllib.parse


def reply(handler, status, body, content_type="text/plain; charset=utf-8"):
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


def open_stream(handler, content_type):
    """The status line and headers of a reply without a length; the body ends with the connection."""
    handler.close_connection = True
    handler.wfile.write(("HTTP/1.1 200 OK\r\nContent-Type: %s\r\nConnection: close\r\n" % content_type).encode())


def chunked(handler):
    with open(os.path.join(handler.directory, "chunked.body"), "rb") as f:
        body = f.read()
    open_stream(handler, "application/json; charset=utf-8")
    handler.wfile.write(b"Transfer-Encoding: chunked\r\n\r\n")
    for start in range(0, len(body), 7):
        piece = body[start:start + 7]
        handler.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        handler.wfile.flush()
    handler.wfile.write(b"0\r\n\r\n")


def events(handler):
    open_stream(handler, "text/event-stream")
    handler.wfile.write(b"\r\n")
    for n in (1, 2, 3):
        handler.wfile.write(b"data: piece %d\n\n" % n)
        handler.wfile.flush()
        time.sleep(0.3)


def held(handler):
    name = os.path.basename(urllib.parse.urlsplit(handler.path).path)
    release = os.path.join(handler.directory, name + ".release")
    deadline = time.monotonic() + 60
    while not os.path.exists(release) and time.monotonic() < deadline:
        time.sleep(0.02)
    with open(os.path.join(handler.directory, name), "rb") as f:
        reply(handler, 200, f.read(), "application/octet-stream")


ROUTES = {
    "/_/authorization": lambda h: reply(h, 200, (h.headers.get("Authorization") or "none").encode()),
    "/_/not-found": lambda h: reply(h, 404, b"no such page"),
    "/_/chunked": chunked,
    "/_/events": events,
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if urllib.parse.urlsplit(self.path).path != "/_/echo":
            reply(self, 404, b"")
            return
        reply(self, 200, self.command.encode() + b" " + body)

    do_PUT = do_POST

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/_/held/"):
            held(self)
            return
        route = ROUTES.get(path)
        if route is not None:
            route(self)
            return
        if self.path.startswith("/redirect?"):
            target = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)["to"][0]
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()


def main():
    root, cert, key, limit = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    handler = functools.partial(Handler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if cert != "-":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)

    timer = threading.Timer(limit, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
