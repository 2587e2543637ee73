#!/usr/bin/env python3
"""A client of the unit's server scripts for the tests (run under php -S).

usage: php_client.py request <base URL> <cookie jar> GET|POST <path> [form data]
       php_client.py streams <base URL> <pipe folder> <rounds> <streams per round> [taken names]
       php_client.py stream <base URL> <cookie jar> <pipe folder> <unit line>

request prints one JSON object: status, location and body (redirects are not followed; the jar
keeps the session between calls). stream opens one event stream in the jar's session, feeds the
unit line into its pipe and then a marker heartbeat, and prints the data of the events that came
before the marker's. streams opens the event stream several times at once per round,
feeds a line into every pipe that appears, reads it back as an event, leaves, and waits until the
pipes are gone; it prints how many streams got an event (so a pipe of their own), and what was left. With taken
names, pipe0 ... pipe<taken - 1> are held by other files meanwhile, so the streams of a round must
share the few names left.
"""
import http.client
import http.cookiejar
import json
import os
import socket
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *arguments):
        return None


def request(base, jar_path, method, path, data=None):
    jar = http.cookiejar.LWPCookieJar(jar_path)
    if os.path.exists(jar_path):
        jar.load(ignore_discard=True)
    opener = urllib.request.build_opener(NoRedirect, urllib.request.HTTPCookieProcessor(jar))
    body = data.encode() if data is not None else None
    req = urllib.request.Request(base + path, data=body, method=method)
    try:
        with opener.open(req, timeout=20) as answer:
            status, location, text = answer.status, answer.headers.get("Location", ""), answer.read().decode()
    except urllib.error.HTTPError as error:
        status, location, text = error.code, error.headers.get("Location", ""), error.read().decode()
    jar.save(ignore_discard=True)
    print(json.dumps({"status": status, "location": location, "body": text}))


def one_stream(base, results, index, start):
    url = urllib.parse.urlsplit(base)
    connection = socket.create_connection((url.hostname, url.port), timeout=30)
    start.wait(30)
    connection.sendall(b"GET /cgi/XDSPUpdate.php HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n")
    received = b""
    deadline = time.time() + 30
    while time.time() < deadline and b"data: " not in received:
        try:
            chunk = connection.recv(4096)
        except socket.timeout:
            break
        if not chunk:
            break
        received += chunk
    results[index] = b"data: <DSP_DATA>" in received
    connection.close()


def feed(folder, name):
    """Writes one unit line into a stream's pipe; false while the stream has not opened it yet."""
    return feed_bytes(folder, name, b"<DSP_DATA><HEARTBEAT DEV=\"0x1\"></HEARTBEAT></DSP_DATA>\n")


def streams(base, folder, rounds, per_round, taken=0):
    held = set("pipe%d" % n for n in range(taken))
    for name in held:
        open(os.path.join(folder, name), "w").close()
    events = 0
    for _ in range(rounds):
        results = [False] * per_round
        threads = []
        # Every stream connects first and then all ask at once, so their scripts look for a free
        # name at the same moment.
        start = threading.Barrier(per_round)
        for i in range(per_round):
            t = threading.Thread(target=one_stream, args=(base, results, i, start))
            t.start()
            threads.append(t)
        # Every pipe present is fed again and again until every stream has read its event: on a
        # loaded machine a stream may start seconds after the others, under a name an earlier
        # stream of the round has already given back.
        deadline = time.time() + 30
        while time.time() < deadline and any(t.is_alive() for t in threads):
            for name in set(os.listdir(folder)) - held:
                feed(folder, name)
            time.sleep(0.05)
        for t in threads:
            t.join(5)
        events += sum(results)
        deadline = time.time() + 10
        while time.time() < deadline and set(os.listdir(folder)) - held:
            time.sleep(0.05)
    for name in held:
        os.remove(os.path.join(folder, name))
    print(json.dumps({"events": events, "left": len(os.listdir(folder))}))


MARKER = b"<DSP_DATA><HEARTBEAT DEV=\"0xFEED\"></HEARTBEAT></DSP_DATA>"


def stream(base, jar_path, folder, line):
    jar = http.cookiejar.LWPCookieJar(jar_path)
    if os.path.exists(jar_path):
        jar.load(ignore_discard=True)
    probe = urllib.request.Request(base + "/cgi/XDSPUpdate.php")
    jar.add_cookie_header(probe)
    cookie = probe.get_header("Cookie") or probe.unredirected_hdrs.get("Cookie", "")
    url = urllib.parse.urlsplit(base)
    before = set(os.listdir(folder))
    connection = socket.create_connection((url.hostname, url.port), timeout=30)
    # HTTP/1.0: the answer comes as it is written, not cut into chunks.
    connection.sendall(b"GET /cgi/XDSPUpdate.php HTTP/1.0\r\nHost: x\r\nAccept: text/event-stream\r\n"
                       + (b"Cookie: " + cookie.encode() + b"\r\n" if cookie else b"") + b"\r\n")
    deadline = time.time() + 30
    pipe = None
    while pipe is None and time.time() < deadline:
        fresh = set(os.listdir(folder)) - before
        pipe = next(iter(fresh), None)
        time.sleep(0.02)
    received = b""
    if pipe is not None:
        for bytes_ in (line.encode(), MARKER):
            while not feed_bytes(folder, pipe, bytes_ + b"\n") and time.time() < deadline:
                time.sleep(0.02)
        connection.settimeout(1)
        while time.time() < deadline and b"data: " + MARKER not in received:
            try:
                chunk = connection.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                break
            received += chunk
    connection.close()
    head, _, body = received.partition(b"\r\n\r\n")
    events = [part[len(b"data: "):].decode() for part in body.split(b"\n\n") if part.startswith(b"data: ")]
    head = head.split(b"\r\n", 1)[0].decode(errors="replace")
    print(json.dumps({"status": head, "events": [e for e in events if e != MARKER.decode()]}))


def feed_bytes(folder, name, data):
    try:
        fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        os.write(fd, data)
    finally:
        os.close(fd)
    return True


if __name__ == "__main__":
    if sys.argv[1] == "request":
        request(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] if len(sys.argv) > 6 else None)
    elif sys.argv[1] == "stream":
        stream(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        streams(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]) if len(sys.argv) > 6 else 0)
