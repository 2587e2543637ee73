#!/usr/bin/python3
"""A loopback HTTPS file server for the download tests.

Serves the files of one folder on 127.0.0.1 at an ephemeral port, with the given certificate
(plain http when the certificate argument is "-"), prints the port on its first line and
runs until the test stops it or a time limit passes, so that it never outlives the test that
started it. GET /redirect?to=<address> answers a redirect to that address."""

import functools
import http.server
import ssl
import sys
import threading
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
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
