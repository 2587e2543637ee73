#!/usr/bin/env python3
"""A Domain Manager's HTTPS side on 127.0.0.1 for the login tests.

Arguments: certificate, key, service port, user, password, token, seconds to live.
GET / answers the API versions; POST /dapi/v2/login trades the form's user name and password
for the token and the service endpoint (401 otherwise); GET /dapi/v2/endpoints needs the token.
Under /broken the same login answers malformed JSON that holds the token bare.
Prints the port it listens on, then serves until its time is up.
"""
import json
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

cert, key, service_port, user, password, token, lifetime = sys.argv[1:8]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/" or self.path == "/broken":
            self.reply(200, ["v3", "v2", "v1"])
        elif self.path == "/dapi/v2/endpoints":
            if self.headers.get("Authorization") == "Bearer " + token:
                self.reply(200, {"servicePort": int(service_port), "serviceProtocolVersions": [2]})
            else:
                self.reply(401, {})
        elif self.path == "/huge":
            self.reply(200, ["v2"] + ["x" * 1000] * 100)
        else:
            self.reply(404, {})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        form = urllib.parse.parse_qs(self.rfile.read(length).decode())
        if self.path == "/broken/dapi/v2/login" and form.get("username") == [user] and form.get("password") == [password]:
            data = ('{"authToken": ' + token + ', "servicePort": ' + service_port + '}').encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif self.path == "/dapi/v2/login" and form.get("username") == [user] and form.get("password") == [password]:
            self.reply(200, {"authToken": token, "servicePort": int(service_port), "serviceProtocolVersions": [3, 2], "devicePort": 8100})
        else:
            self.reply(401, {"error": "401"})


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Timer(float(lifetime), server.shutdown).start()
server.serve_forever()
