#!/usr/bin/env python3
"""A loopback stand-in for a unit that serves web control pages, for the browser tests.

usage: web_unit_server.py <port> <web root> site|brimcastel

Serves the deployed tree below the web root. A site master answers the page scripts' requests
itself: page reads from the binding lines of ../conf/webserver.conf, logged writes, and an event
stream with the devices' heartbeats (one a second while they are on) and pushed lines. A
Brimcastel unit answers "api" get and set requests and streams "sse-message" events.

The test steers it through /__control?...: heartbeats=on|off, push=<line>, set=<key>&v=<value>,
list=<target>&v=<words>, log (the requests logged so far, as JSON).
"""
import json
import os
import queue
import re
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

KIND = sys.argv[3]
ROOT = os.path.realpath(sys.argv[2])
CONF = os.path.join(os.path.dirname(ROOT), "conf")

lock = threading.Lock()
values = {}        # parameter key (site) or target (brimcastel) -> value text
lists = {}         # target -> words of its dynamic list
logged = []        # {"t": ms, "path": ..., "body": ...}
streams = []       # queues of the open event streams
heartbeats = {"on": True}


def key_of(dev, name, mt, mod, ch, aux, param):
    dev = re.sub("^0[xX]", "", dev).upper().lstrip("0") or "0"
    return "|".join([dev, name, mt, mod, ch, aux, param])


def binding_lines():
    try:
        text = open(os.path.join(CONF, "webserver.conf"), encoding="utf-8").read()
    except OSError:
        return []
    lines = []
    for attributes in re.findall(r"<DSP ([^>]*)>", text):
        a = dict(re.findall(r'([A-Z]+)="([^"]*)"', attributes))
        a["PAGES"] = [p.strip() for p in a.get("PAGE", "").split(",") if p.strip()]
        lines.append(a)
    return lines


def devices():
    return sorted({a["DEV"] for a in binding_lines()})


def broadcast(line):
    with lock:
        for q in streams:
            q.put(line)


def heartbeat_loop():
    while True:
        time.sleep(1.0)
        if KIND == "site" and heartbeats["on"]:
            for dev in devices():
                broadcast('<DSP_DATA><HEARTBEAT DEV="%s"></HEARTBEAT></DSP_DATA>' % dev)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def answer(self, code, data, content_type="text/plain", extra=None):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Cache-Control", "no-cache")
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_request_text(self, body=""):
        with lock:
            logged.append({"t": int(time.time() * 1000), "path": self.path, "body": body})

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = {k: v[0] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        if url.path == "/__control":
            return self.control(q)
        if KIND == "site" and url.path == "/cgi/XDSPReadPage.php":
            self.log_request_text()
            out = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<DSP_DATA>"]
            for a in binding_lines():
                if q.get("PAGE") in a["PAGES"]:
                    k = key_of(a["DEV"], a["NAME"], a["MT"], a["MOD"], a["CH"], a["AUX"], a["PARAM"])
                    with lock:
                        v = values.get(k, "0")
                    out.append('<DSP DEV="%s" NAME="%s" MT="%s" MOD="%s" CH="%s" AUX="%s" PARAM="%s" V="%s"></DSP>'
                               % (a["DEV"], a["NAME"], a["MT"], a["MOD"], a["CH"], a["AUX"], a["PARAM"], v))
            out.append("</DSP_DATA>")
            return self.answer(200, "\n".join(out), "text/xml")
        if KIND == "site" and url.path == "/cgi/XDSPWrite.php":
            self.log_request_text()
            with lock:
                values[key_of(q["DEV"], q["NAME"], q["MT"], q["MOD"], q["CH"], q["AUX"], q["PARAM"])] = q["V"]
            return self.answer(200, "Success\n")
        if KIND == "site" and url.path == "/cgi/XLogin.php":
            return self.answer(302, "", extra={"Location": "../" + urllib.parse.quote(q.get("PAGE", ""))})
        if (KIND == "site" and url.path == "/cgi/XDSPUpdate.php") or (KIND == "brimcastel" and url.path == "/sse"):
            return self.stream()
        return self.static(url.path)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode("utf-8")
        url = urllib.parse.urlsplit(self.path)
        if KIND != "brimcastel" or url.path != "/api":
            return self.answer(404, "")
        self.log_request_text(body)
        try:
            request = json.loads(body)
        except ValueError:
            return self.answer(400, "not JSON")
        reply = {}
        if request.get("action") == "get":
            for target in request.get("resource", []):
                with lock:
                    if target.endswith(".dynamiclist"):
                        reply[target] = " ".join(lists.get(target[: -len(".dynamiclist")], []))
                    else:
                        reply[target] = values.get(target, 0)
        elif request.get("action") == "set":
            for member in request.get("resource", []):
                with lock:
                    values.update(member)
        return self.answer(200, json.dumps(reply), "application/json")

    def stream(self):
        q = queue.Queue()
        with lock:
            streams.append(q)
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        try:
            while True:
                try:
                    line = q.get(timeout=1.0)
                    if KIND == "brimcastel":
                        self.wfile.write(("event: sse-message\ndata: %s\n\n" % line).encode("utf-8"))
                    else:
                        self.wfile.write(("data: %s\n\n" % line).encode("utf-8"))
                except queue.Empty:
                    self.wfile.write(b": \n\n")
                self.wfile.flush()
        except OSError:
            pass
        finally:
            with lock:
                streams.remove(q)
        self.close_connection = True

    def static(self, path):
        relative = urllib.parse.unquote(path).lstrip("/") or "index.html"
        full = os.path.realpath(os.path.join(ROOT, relative))
        if not full.startswith(ROOT + os.sep) or not os.path.isfile(full):
            with lock:
                logged.append({"t": int(time.time() * 1000), "path": path, "body": "404"})
            return self.answer(404, "not found")
        types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css",
                 ".png": "image/png"}
        with open(full, "rb") as f:
            return self.answer(200, f.read(), types.get(os.path.splitext(full)[1], "application/octet-stream"))

    def control(self, q):
        if "heartbeats" in q:
            heartbeats["on"] = q["heartbeats"] == "on"
        if "push" in q:
            broadcast(q["push"])
        if "set" in q:
            with lock:
                values[q["set"]] = q["v"]
        if "list" in q:
            with lock:
                lists[q["list"]] = q["v"].split(" ")
        with lock:
            text = json.dumps({"log": logged, "streams": len(streams)}) if "log" in q else "{}"
        return self.answer(200, text, "application/json")


if __name__ == "__main__":
    threading.Thread(target=heartbeat_loop, daemon=True).start()
    server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.daemon_threads = True
    server.serve_forever()
