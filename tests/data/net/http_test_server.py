#!/usr/bin/env python3
"""A small HTTP(S) server for the client tests: binds 127.0.0.1 on a port the system picks,
prints the port on the first line of its output and serves until killed.

usage: http_test_server.py http|https [certificate key]
"""
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, code, data, content_type="text/plain", extra=None, declare_length=True):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        if declare_length:
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def handle_any(self):
        body = self.read_body()
        path = self.path
        if path.startswith("/status/"):
            code = int(path.split("/")[2])
            self.answer(code, ("page %d" % code).encode())
        elif path == "/echo":
            head = "%s %s %d " % (self.command, self.headers.get("Content-Type", "-"), len(body))
            self.answer(200, head.encode() + body)
        elif path == "/bytes":
            self.answer(200, b"A\xe9\xffB\x00C")
        elif path.startswith("/slow/"):
            time.sleep(float(path.split("/")[2]))
            self.answer(200, b"late")
        elif path.startswith("/huge/"):
            # Announces a body of that many bytes and sends none of it.
            self.send_response(200)
            self.send_header("Content-Length", path.split("/")[2])
            self.end_headers()
            self.wfile.flush()
            time.sleep(10)
            self.close_connection = True
        elif path == "/login":
            self.answer(200, b"welcome", extra={"Set-Cookie": "session=abc123; Path=/"})
        elif path == "/whoami":
            self.answer(200, (self.headers.get("Cookie") or "none").encode())
        elif path == "/json":
            self.answer(200, b'{"value": 7, "name": "unit"}', "application/json")
        elif path == "/nolength":
            self.answer(200, b'{"value": 8}', "application/json", declare_length=False)
        elif path == "/sse":
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            for index in range(3):
                self.wfile.write(b"data: event %d\n\n" % index)
                self.wfile.flush()
                time.sleep(0.1)
            self.close_connection = True
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b"data: tick\n\n")
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            self.close_connection = True
        else:
            self.answer(404, b"unknown")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if sys.argv[1] == "https":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
