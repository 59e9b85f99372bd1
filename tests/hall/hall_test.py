#!/usr/bin/env python3
"""The world hall of fame's server (kelvoran-hall), the real program driven
over HTTP on 127.0.0.1: the site it serves, reigns sent and refused, the
hall read as JSON and as a page, HTTP-level attacks, the rate limit, a kill
with SIGKILL and a start again, PostgreSQL (a cluster started here in a
scratch folder, as an unprivileged user) shared by two servers, and a load
of 50 clients with figures printed.

    hall_test.py --list
    hall_test.py --hall BIN --maker BIN --data DIR --replays DIR SCENARIO
"""
import argparse
import http.client
import json
import os
import pwd
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ARGS = None
SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# --- the server ------------------------------------------------------------


class Server:
    """kelvoran-hall serve on a port of its own; killed or stopped by its id."""

    def __init__(self, scratch, db, site=None, data=None, extra=(), port=None):
        self.scratch = scratch
        self.db = db
        self.site = site
        self.data = data or ARGS.data
        self.extra = list(extra)
        self.port = port or free_port()
        self.proc = None
        self.log = None

    def start(self):
        cmd = [ARGS.hall, "serve", "--db", self.db, "--listen", f"127.0.0.1:{self.port}", "--data", self.data,
               "--quiet"] + self.extra
        if self.site:
            cmd += ["--site", self.site]
        self.log = open(os.path.join(self.scratch, f"server-{self.port}.log"), "ab")
        self.proc = subprocess.Popen(cmd, stdout=self.log, stderr=self.log)
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise Failure(f"the server ended at its start ({self.proc.returncode}): {self.log_text()}")
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.5):
                    return self
            except OSError:
                time.sleep(0.05)
        raise Failure("the server does not listen")

    def log_text(self):
        with open(os.path.join(self.scratch, f"server-{self.port}.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")[-2000:]

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()
                raise Failure("the server did not stop on SIGTERM")
        if self.log:
            self.log.close()

    def alive(self):
        return self.proc.poll() is None

    def request(self, method, path, body=None, headers=None, timeout=30):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            h = {"Content-Type": "text/plain; charset=utf-8"} if body is not None else {}
            h.update(headers or {})
            c.request(method, path, body=body, headers=h)
            r = c.getresponse()
            return r.status, dict((k.lower(), v) for k, v in r.getheaders()), r.read()
        finally:
            c.close()

    def send(self, recording):
        status, headers, body = self.request("POST", "/api/reigns", recording)
        return status, json.loads(body) if body[:1] == b"{" else body, headers

    def hall(self, query=""):
        status, _, body = self.request("GET", "/api/hall" + query)
        check(status == 200, f"/api/hall{query}: {status} {body[:200]!r}")
        return json.loads(body)["entries"]


def make_reigns(scratch, count, first_seed=1, name=None, threads=4):
    out = os.path.join(scratch, f"reigns-{first_seed}-{count}")
    cmd = [ARGS.maker, ARGS.data, out, str(count), str(first_seed), str(threads)]
    if name:
        cmd.append(name)
    subprocess.run(cmd, check=True, timeout=300)
    files = sorted(os.listdir(out), key=lambda f: int(re.sub(r"\D", "", f)))
    return [open(os.path.join(out, f), "rb").read() for f in files]


def expected_places(entries):
    """Each id's place in its edition: more people first, the earlier of equals."""
    places = {}
    for ed in {e["edition"] for e in entries}:
        ranked = sorted((e for e in entries if e["edition"] == ed), key=lambda e: (-e["people"], e["id"]))
        for i, e in enumerate(ranked):
            places[e["id"]] = i + 1
    return places


# --- the site --------------------------------------------------------------


@scenario
def site(scratch):
    """Types, compression, validators, nothing outside the site folder."""
    root = os.path.join(scratch, "site")
    os.makedirs(os.path.join(root, "sub"))
    files = {
        "index.html": b"<!DOCTYPE html><title>k</title>" + b"<p>kelvoran</p>" * 200,
        "game.wasm": b"\0asm\1\0\0\0" + bytes(range(256)) * 40,
        "page.js": b"export const x = 1;\n" * 100,
        "manifest.webmanifest": b'{"name": "Kelvoran", "start_url": "./"}' + b" " * 600,
        "sub/index.html": b"<!DOCTYPE html><title>sub</title>",
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    secret = os.path.join(scratch, "secret.txt")
    with open(secret, "wb") as f:
        f.write(b"outside the site")
    os.symlink(secret, os.path.join(root, "link.txt"))
    s = Server(scratch, os.path.join(scratch, "h.sqlite"), site=root).start()
    try:
        cases = [  # path, content type, compressed as asked, the bytes
            ("/", "text/html", True, files["index.html"]),
            ("/index.html", "text/html", True, files["index.html"]),
            ("/game.wasm", "application/wasm", True, files["game.wasm"]),
            ("/page.js", "text/javascript", True, files["page.js"]),
            ("/manifest.webmanifest", "application/manifest+json", True, files["manifest.webmanifest"]),
            ("/sub/", "text/html", False, files["sub/index.html"]),
            ("/sub", "text/html", False, files["sub/index.html"]),
        ]
        import gzip
        for path, ctype, compressed, data in cases:
            status, h, body = s.request("GET", path, headers={"Accept-Encoding": "gzip"})
            check(status == 200, f"{path}: {status}")
            check(h["content-type"].startswith(ctype), f"{path}: type {h['content-type']}")
            if compressed:
                check(h.get("content-encoding") == "gzip", f"{path}: not gzipped ({h})")
                check(len(body) < len(data), f"{path}: no smaller compressed")
            if h.get("content-encoding") == "gzip":
                body = gzip.decompress(body)
            check(body == data, f"{path}: other bytes")
            # Unchanged: a 304 without the file.
            etag = h.get("etag")
            check(etag, f"{path}: no ETag")
            check("no-cache" in h.get("cache-control", ""), f"{path}: {h.get('cache-control')}")
            status, _, body = s.request("GET", path, headers={"If-None-Match": etag})
            check(status == 304 and body == b"", f"{path}: {status} for its own ETag")
        # Plain, without compression asked for.
        status, h, body = s.request("GET", "/game.wasm")
        check(status == 200 and "content-encoding" not in h and body == files["game.wasm"], "wasm as is")
        # A changed file has another validator.
        _, h1, _ = s.request("GET", "/page.js")
        time.sleep(0.01)
        with open(os.path.join(root, "page.js"), "wb") as f:
            f.write(b"export const x = 2;\n")
        status, h2, body = s.request("GET", "/page.js", headers={"If-None-Match": h1["etag"]})
        check(status == 200 and body == b"export const x = 2;\n" and h2["etag"] != h1["etag"], "a changed file")
        # Nothing outside the folder, however asked for.
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/sub/%2E%2E/%2e%2e/secret.txt", "/link.txt",
                     "/..%2fsecret.txt", "/sub/../../secret.txt", "/%00", "/nothing.js", "/sub%5c..%5c..%5csecret.txt"]:
            status, _, body = raw_request(s.port, f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            check(status in (400, 404), f"{path}: {status}")
            check(b"outside the site" not in body, f"{path}: the file outside the site was sent")
        status, _, _ = s.request("HEAD", "/page.js")
        check(status == 200, f"HEAD: {status}")
    finally:
        s.stop()


def raw_request(port, text, timeout=10):
    """A request written byte for byte (paths no client would send)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as c:
        c.sendall(text.encode("latin-1") if isinstance(text, str) else text)
        data = b""
        try:
            while True:
                chunk = c.recv(65536)
                if not chunk:
                    break
                data += chunk
        except (socket.timeout, ConnectionResetError):
            pass
    m = re.match(rb"HTTP/1\.[01] (\d{3})", data)
    head, _, body = data.partition(b"\r\n\r\n")
    return (int(m.group(1)) if m else None), head, body


# --- sending reigns --------------------------------------------------------


@scenario
def submit_sqlite(scratch):
    """Reigns accepted with their places, one entry per recording, the
    recording given back, every 201 there after SIGKILL and a start again."""
    submit_and_survive(scratch, os.path.join(scratch, "hall.sqlite"))


def submit_and_survive(scratch, db, second_db=None):
    reigns = make_reigns(scratch, 12)
    s = Server(scratch, db, extra=["--submits-per-minute", "0"]).start()
    other = Server(scratch, second_db or db, extra=["--submits-per-minute", "0"]).start() if second_db else None
    try:
        got = []
        for i, rec in enumerate(reigns):
            target = other if other and i % 2 else s
            status, entry, h = target.send(rec)
            check(status == 201, f"reign {i}: {status} {entry}")
            check(h.get("location") == f"/api/reigns/{entry['id']}.rec", f"Location {h.get('location')}")
            got.append(entry)
            # The place answered is the place among those sent so far.
            check(entry["place"] == expected_places(got)[entry["id"]], f"reign {i}: place {entry['place']}")
        # Sent again (to either server): the same entry, not a new one.
        for target in [s] + ([other] if other else []):
            status, again, _ = target.send(reigns[3])
            check(status == 200 and again["id"] == got[3]["id"], f"sent twice: {status} {again}")
        entries = s.hall("?edition=ru&limit=1000")
        check(len(entries) == len(reigns), f"{len(entries)} entries for {len(reigns)} reigns")
        want = expected_places(entries)
        for e in entries:
            check(e["place"] == want[e["id"]], f"entry {e['id']}: place {e['place']}, not {want[e['id']]}")
        check([e["place"] for e in entries] == list(range(1, len(entries) + 1)), "the hall best first")
        check(len(s.hall("?edition=ru&limit=3")) == 3, "limit")
        check(s.hall("?edition=en") == [], "the English hall is empty")
        # The name and the rest come from the playback: the recording's own.
        for e, rec in zip(got, reigns):
            status, h, body = s.request("GET", f"/api/reigns/{e['id']}.rec")
            check(status == 200 and body == rec, f"the recording of {e['id']}")
        status, _, _ = s.request("GET", "/api/reigns/99999.rec")
        check(status == 404, f"no such recording: {status}")
        # Killed outright, then started again: every entry answered is there.
        s.kill()
        if other:
            other.kill()
        s.start()
        after = s.hall("?limit=1000")
        check(sorted(e["id"] for e in after) == sorted(e["id"] for e in got), "entries lost or made by the kill")
    finally:
        s.stop()
        if other:
            other.stop()


@scenario
def suite_recordings(scratch):
    """The regression suite's recordings sent as they are: the new reign that
    entered the hall of fame is taken, at its place; those that loaded a
    saved game or entered no hall are refused with that reason."""
    want = {  # recording: status, reason or place
        "first_reign_in_the_hall.rec": (201, 1),
        "death.rec": (422, "loaded_save"),
        "quit.rec": (422, "loaded_save"),
        "retirement.rec": (422, "loaded_save"),
        "overthrow.rec": (422, "no_hall_name"),
        "saved.rec": (422, "no_hall_name"),
    }
    s = Server(scratch, os.path.join(scratch, "h.sqlite"), extra=["--submits-per-minute", "0"]).start()
    try:
        names = sorted(n for n in os.listdir(ARGS.replays) if n.endswith(".rec"))
        check(set(want) <= set(names), "the suite lacks " + ", ".join(sorted(set(want) - set(names))))
        for name in names:
            status, answer, _ = s.send(open(os.path.join(ARGS.replays, name), "rb").read())
            if name not in want:
                # Any other reign of the suite: taken or refused with a reason.
                check(status == 201 or (status == 422 and answer.get("error")), f"{name}: {status} {answer}")
                continue
            w_status, w = want[name]
            check(status == w_status, f"{name}: {status}, not {w_status}: {answer}")
            if status == 201:
                check(answer["place"] == w and answer["edition"] == "ru" and answer["ending"] == "overthrow",
                      f"{name}: {answer}")
            else:
                check(answer.get("error") == w, f"{name}: {answer}")
    finally:
        s.stop()


@scenario
def refusals(scratch):
    """Each planted fault refused with its reason; the server goes on."""
    good = make_reigns(scratch, 1, first_seed=5)[0]
    lines = good.split(b"\n")
    season_at = [i for i, l in enumerate(lines) if l.startswith(b"season ")][2]

    def changed_digit():
        out = list(lines)
        words = out[season_at].split(b" ")
        words[4] = str(int(words[4]) + 1).encode()  # the draws so far
        out[season_at] = b" ".join(words)
        return b"\n".join(out)

    def cut_short():
        return b"\n".join(l for l in lines if not l.startswith(b"end "))

    # Other data: the server's own copy of the data with one picture changed.
    other_data = os.path.join(scratch, "other-data")
    shutil.copytree(ARGS.data, other_data)
    with open(os.path.join(other_data, "kelvoran.asc"), "ab") as f:
        f.write(b" ")
    replays = ARGS.replays
    cases = [  # name, recording, status, reason, the server with other data
        ("changed digit", changed_digit(), 422, "diverged", False),
        ("other data", good, 422, "other_data", True),
        ("loaded save", open(os.path.join(replays, "death.rec"), "rb").read(), 422, "loaded_save", False),
        ("cut short", cut_short(), 422, "cut_short", False),
        ("other version", b"kelvoran recording 99" + good[good.index(b"\n"):], 422, "other_version",
         False),
        ("other edition", good.replace(b"edition ru", b"edition xx", 1), 422, "other_edition", False),
        ("no hall name", open(os.path.join(replays, "saved.rec"), "rb").read(), 422, "no_hall_name", False),
        ("not entered", open(os.path.join(replays, "overthrow.rec"), "rb").read(), 422, "no_hall_name", False),
        ("noise", bytes(random.Random(7).getrandbits(8) for _ in range(3000)), 422, "not_a_recording", False),
        ("empty", b"", 422, "not_a_recording", False),
        ("9 MB", good + b"#" * (9 * 1024 * 1024), 413, "too_large", False),
    ]
    s = Server(scratch, os.path.join(scratch, "h.sqlite"), extra=["--submits-per-minute", "0"]).start()
    o = Server(scratch, os.path.join(scratch, "o.sqlite"), data=other_data,
               extra=["--submits-per-minute", "0"]).start()
    try:
        for name, rec, want_status, reason, on_other in cases:
            status, answer, _ = (o if on_other else s).send(rec)
            check(status == want_status, f"{name}: {status}, not {want_status}: {answer}")
            check(isinstance(answer, dict) and answer.get("error") == reason, f"{name}: {answer}")
            check(answer.get("message"), f"{name}: no reason in words")
        check(s.hall() == [] and o.hall() == [], "a refused reign entered the hall")
        status, entry, _ = s.send(good)
        check(status == 201 and entry["place"] == 1, f"the good reign after the refusals: {status} {entry}")
        # A playback bounded in time: a recording whose player's side
        # answers "no key" millions of times in all (the game draws snow at
        # each look of the New Year's; an input field's looks pass at once),
        # spread over every wait for a key, is refused as too long by a
        # server allowing a playback 50 ms, which goes on serving.
        waits = sum(len(re.findall(rb" n\d+", l)) for l in lines if l.startswith(b"in "))
        check(waits > 0, "the good reign has no wait for a key to stall")
        each = b" n%d" % (9000000 // max(waits, 1))
        stalled = b"\n".join(re.sub(rb" n\d+", each, l) if l.startswith(b"in ") else l for l in lines)
        t = Server(scratch, os.path.join(scratch, "t.sqlite"), extra=["--replay-time", "50"]).start()
        try:
            status, answer, _ = t.send(stalled)
            check(status == 422 and answer.get("error") == "too_long", f"bounded playback: {status} {answer}")
            check(t.alive() and t.send(good)[0] == 201, "the server after a playback too long")
        finally:
            t.stop()
    finally:
        s.stop()
        o.stop()


@scenario
def names_escaped(scratch):
    """A name holding a tag is text on /hall and a string in JSON."""
    rec = make_reigns(scratch, 1, name="<script>x</script>")[0]
    s = Server(scratch, os.path.join(scratch, "h.sqlite")).start()
    try:
        status, entry, _ = s.send(rec)
        check(status == 201 and entry["name"] == "<script>x</script>", f"{status} {entry}")
        status, h, body = s.request("GET", "/hall")
        page = body.decode("utf-8")
        check(status == 200 and h["content-type"].startswith("text/html"), f"/hall {status}")
        check("<script" not in page.lower(), "a tag from a name on the page")
        check("&lt;script&gt;x&lt;/script&gt;" in page, "the name not shown as text")
        check(f'href="/?replay={entry["id"]}"' in page, "no watch link")
        status, _, raw = s.request("GET", "/api/hall")
        check(b"<script" not in raw and json.loads(raw)["entries"][0]["name"] == "<script>x</script>", "JSON name")
    finally:
        s.stop()


# --- hostile clients -------------------------------------------------------


@scenario
def http_attacks(scratch):
    """Huge headers, a slow client, bad methods and parameters: each gets an
    answer (or is cut off), and the server keeps serving."""
    good = make_reigns(scratch, 1, first_seed=40)[0]
    s = Server(scratch, os.path.join(scratch, "h.sqlite"),
               extra=["--read-timeout", "2", "--connection-time", "3", "--workers", "4"]).start()
    try:
        def serving():
            status, _, _ = s.request("GET", "/api/hall", timeout=5)
            check(status == 200 and s.alive(), "the server stopped serving")

        cases = [  # what, raw request, acceptable answers
            ("a huge header", "GET /api/hall HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Big: " + "a" * 100000 + "\r\n\r\n", {400, 413, 431, None}),
            ("many headers", "GET /api/hall HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + "X-A: b\r\n" * 20000 + "\r\n", {400, 413, 431, None}),
            ("a huge path", "GET /" + "a" * 100000 + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400, 414, None}),
            ("an unknown method", "BREW /api/hall HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400, 405, 501}),
            ("DELETE", "DELETE /api/reigns HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {405}),
            ("PUT", "PUT /api/hall HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {405}),
            ("POST elsewhere", "POST /hall HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {405}),
            ("no HTTP", "hello\r\n\r\n", {400, None}),
            ("a bad length", "POST /api/reigns HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\nConnection: close\r\n\r\n", {400, 411, 413, None}),
            ("a length too large", "POST /api/reigns HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\nConnection: close\r\n\r\n", {413}),
            ("a bad chunk", "POST /api/reigns HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", {400, None}),
            ("a bad limit", "GET /api/hall?limit=abc HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400}),
            ("a negative limit", "GET /api/hall?limit=-1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400}),
            ("a huge limit", "GET /api/hall?limit=99999999999999999999 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400}),
            ("an unknown edition", "GET /api/hall?edition=%3Cx%3E HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {400}),
            ("a bad recording id", "GET /api/reigns/1x.rec HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {404}),
            ("an id too long", "GET /api/reigns/" + "9" * 40 + ".rec HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {404}),
        ]
        for what, text, answers in cases:
            status, _, body = raw_request(s.port, text)
            check(status in answers, f"{what}: {status}, not one of {answers}")
            if status == 400 and what.startswith("a bad limit"):
                check(json.loads(body)["error"] == "bad_limit", f"{what}: {body!r}")
            serving()
        # A slow client, a byte every 0.3 s: the others are served
        # meanwhile, and it is cut off once its time (3 s) is up, long before
        # its header is sent.
        slow = socket.create_connection(("127.0.0.1", s.port))
        slow.settimeout(10)
        cut = False
        request = b"GET /api/hall HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"s" * 100
        for i, byte in enumerate(request[:40]):
            try:
                slow.send(bytes([byte]))
            except OSError:
                cut = True
                break
            if i == 3:
                serving()
            time.sleep(0.3)
        if not cut:
            try:
                cut = slow.recv(100) == b""
            except socket.timeout:
                cut = False
            except OSError:
                cut = True
        slow.close()
        check(cut, "the slow client was never cut off")
        # Idle connections, three times the workers, hold them only until
        # each one's wait for a request is up (2 s): then the others are
        # served.
        # (A server of its own, whose connections may last long enough to
        # wait in line behind them.)
        w = Server(scratch, os.path.join(scratch, "w.sqlite"),
                   extra=["--read-timeout", "2", "--connection-time", "60", "--workers", "4"]).start()
        try:
            idle = [socket.create_connection(("127.0.0.1", w.port)) for _ in range(12)]
            time.sleep(0.2)
            t0 = time.time()
            status, _, _ = w.request("GET", "/api/hall", timeout=40)
            check(status == 200 and time.time() - t0 < 30, "served only after %.1f s behind idle connections"
                  % (time.time() - t0))
            for c in idle:
                c.close()
        finally:
            w.stop()
        status, entry, _ = s.send(good)
        check(status == 201, f"a reign after the attacks: {status} {entry}")
    finally:
        s.stop()


@scenario
def rate_limit(scratch):
    """An address sending too many gets 429 with Retry-After; reading the
    hall meanwhile is not limited."""
    reigns = make_reigns(scratch, 6, first_seed=60)
    s = Server(scratch, os.path.join(scratch, "h.sqlite"), extra=["--submits-per-minute", "3"]).start()
    try:
        answers = [s.send(r) for r in reigns]
        statuses = [a[0] for a in answers]
        check(statuses[:3] == [201, 201, 201], f"the first three: {statuses}")
        check(all(st == 429 for st in statuses[3:]), f"beyond the limit: {statuses}")
        retry = answers[3][2].get("retry-after", "")
        check(retry.isdigit() and 1 <= int(retry) <= 60, f"Retry-After {retry!r}")
        check(len(s.hall()) == 3, "only the answered entries")
    finally:
        s.stop()


# --- installed ---------------------------------------------------------------


@scenario
def installed(scratch):
    """cmake --install puts kelvoran-hall, its man page and its systemd unit
    in place; the unit names the installed program and data, and the
    installed program proves reigns over the installed data by itself."""
    if not ARGS.build or not shutil.which("cmake"):
        raise Failure("no build folder given (--build)")
    prefix = os.path.join(scratch, "prefix with blank")
    r = subprocess.run(["cmake", "--install", ARGS.build, "--prefix", prefix], capture_output=True, text=True,
                       timeout=120)
    check(r.returncode == 0, "cmake --install: " + r.stdout + r.stderr)
    binary = os.path.join(prefix, "bin", "kelvoran-hall")
    page = os.path.join(prefix, "share", "man", "man1", "kelvoran-hall.1")
    unit = os.path.join(prefix, "lib", "systemd", "system", "kelvoran-hall.service")
    for f in (binary, page, unit):
        check(os.path.isfile(f), f"{f} not installed")
    text = open(unit).read()
    m = re.search(r'^ExecStart="([^"]+)" serve .*--data "([^"]+)"$', text, re.M)
    check(m and m.group(1) == binary and m.group(2) == os.path.join(prefix, "share", "kelvoran"),
          "the unit starts " + (m.group(0) if m else "nothing"))
    check("DynamicUser=yes" in text and "StateDirectory=kelvoran-hall" in text, "the unit runs as root")
    out = subprocess.run(["man", "-l", page], capture_output=True, text=True, env={**os.environ, "MANWIDTH": "80"})
    check(out.returncode == 0 and "kelvoran-hall send" in out.stdout.replace("\u2010", "-"), "the man page")
    # The installed program with its default data: a reign taken.
    rec = make_reigns(scratch, 1, first_seed=77)[0]
    port = free_port()
    log = open(os.path.join(scratch, "installed.log"), "wb")
    proc = subprocess.Popen([binary, "serve", "--db", os.path.join(scratch, "i.sqlite"), "--listen",
                             f"127.0.0.1:{port}", "--quiet"], stdout=log, stderr=log)
    try:
        s = Server(scratch, None, port=port)
        s.proc = proc
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                status, entry, _ = s.send(rec)
                break
            except OSError:
                time.sleep(0.05)
        else:
            raise Failure("the installed server does not answer")
        check(status == 201 and entry["place"] == 1, f"the installed server: {status} {entry}")
        # And the installed send command says the place.
        out = subprocess.run([binary, "send", os.path.join(ARGS.replays, "first_reign_in_the_hall.rec"), "--to",
                              f"http://127.0.0.1:{port}"], capture_output=True, text=True, timeout=30)
        check(out.returncode == 0 and re.search(r"place [12] in the world hall of fame", out.stdout),
              "send says " + out.stdout + out.stderr)
        out = subprocess.run([binary, "send", os.path.join(ARGS.replays, "death.rec"), "--to",
                              f"http://127.0.0.1:{port}"], capture_output=True, text=True, timeout=30)
        check(out.returncode == 1 and "loaded_save" in out.stderr, "send of a loaded reign says " + out.stderr)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        log.close()


# --- PostgreSQL ------------------------------------------------------------


class Cluster:
    """A PostgreSQL 15 cluster in a scratch folder, run by an unprivileged
    user (nobody when the test runs as root), on a loopback port."""

    BIN = "/usr/lib/postgresql/15/bin"

    def __init__(self, scratch):
        self.dir = os.path.join(scratch, "pg")
        os.makedirs(self.dir)
        self.port = free_port()
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(scratch, nobody.pw_uid, nobody.pw_gid)
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]

    def run(self, *cmd):
        subprocess.run(self.as_user + list(cmd), check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=120, cwd=self.dir)

    def start(self):
        data = os.path.join(self.dir, "data")
        self.run(f"{self.BIN}/initdb", "-D", data, "-U", "hall", "--auth=trust", "-E", "UTF8", "--no-locale")
        self.run(f"{self.BIN}/pg_ctl", "-D", data, "-l", os.path.join(self.dir, "log"), "-w", "-t", "60", "-o",
                 f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=on",
                 "start")
        return self

    def url(self):
        return f"postgresql://hall@127.0.0.1:{self.port}/postgres"

    def kill_server(self):
        """SIGKILL to the postmaster: the database's own crash, not a stop."""
        with open(os.path.join(self.dir, "data", "postmaster.pid")) as f:
            pid = int(f.readline())
        os.kill(pid, signal.SIGKILL)

    def stop(self):
        data = os.path.join(self.dir, "data")
        try:
            self.run(f"{self.BIN}/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop")
        except subprocess.CalledProcessError:
            pass


@scenario
def postgres_two_servers(scratch):
    """Two servers on one PostgreSQL: reigns sent to either, one entry per
    recording, the places counted over both, every 201 there after both are
    killed and one starts again."""
    pg = Cluster(scratch).start()
    try:
        submit_and_survive(scratch, pg.url(), second_db=pg.url())
    finally:
        pg.stop()


# --- load ------------------------------------------------------------------


def load(scratch, dbs, label, clients=50, count=2000):
    """clients threads send count reigns between them (each retried until it
    is answered) and read the hall; one server is killed and started again
    half way. Afterwards the hall holds each answered reign once, and
    nothing else."""
    reigns = make_reigns(scratch, count, first_seed=10000, threads=6)
    servers = [Server(scratch, db, extra=["--submits-per-minute", "0", "--workers", "64"]).start() for db in dbs]
    answered = {}  # recording index -> (status, id)
    lock = threading.Lock()
    next_reign = [0]
    reads = []
    errors = []
    killed = threading.Event()
    restarting = threading.Event()
    stop_reading = threading.Event()

    def take():
        with lock:
            i = next_reign[0]
            next_reign[0] += 1
            return i if i < count else None

    give_up = time.time() + 150

    def client(k):
        conn = {}
        try:
            while True:
                i = take()
                if i is None:
                    return
                while True:
                    if time.time() > give_up or errors:
                        raise Failure(f"reign {i} unanswered when the run gave up")
                    srv = servers[(i + k) % len(servers)]
                    if not restarting.is_set() and not srv.alive():
                        raise Failure(f"a server ended by itself ({srv.proc.returncode}): {srv.log_text()[-500:]}")
                    try:
                        c = conn.get(srv.port) or http.client.HTTPConnection("127.0.0.1", srv.port, timeout=30)
                        conn[srv.port] = c
                        c.request("POST", "/api/reigns", body=reigns[i], headers={"Content-Type": "text/plain"})
                        r = c.getresponse()
                        body = r.read()
                        if r.status in (200, 201):
                            with lock:
                                answered[i] = (r.status, json.loads(body)["id"])
                            break
                        if r.status == 503:
                            time.sleep(0.05)
                            continue
                        raise Failure(f"reign {i}: {r.status} {body[:200]!r}")
                    except (OSError, http.client.HTTPException):
                        # The server went (killed) or cut the connection:
                        # the same reign again, on a new connection.
                        conn.pop(srv.port, None)
                        time.sleep(0.05)
                if k % 5 == 0:
                    read_once(servers[k % len(servers)])
        except Exception as e:  # noqa: BLE001 - reported by the main thread
            errors.append(f"client {k}: {e}")

    def read_once(srv):
        t0 = time.perf_counter()
        try:
            status, _, _ = srv.request("GET", "/api/hall?limit=50", timeout=10)
            if status == 200:
                with lock:
                    reads.append(time.perf_counter() - t0)
        except (OSError, http.client.HTTPException):
            pass

    def reader():
        while not stop_reading.is_set():
            read_once(random.choice(servers))

    def killer():
        try:
            while len(answered) < count // 2 and not errors and time.time() < give_up:
                time.sleep(0.01)
            restarting.set()
            servers[0].kill()
            time.sleep(0.2)
            servers[0].start()
            restarting.clear()
            killed.set()
        except Exception as e:  # noqa: BLE001 - reported by the main thread
            errors.append(f"the kill and start again: {e}")

    peak = [0]

    def watch_memory():
        while not stop_reading.is_set():
            for srv in servers:
                try:
                    with open(f"/proc/{srv.proc.pid}/status") as f:
                        for line in f:
                            if line.startswith("VmHWM:"):
                                peak[0] = max(peak[0], int(line.split()[1]))
                except OSError:
                    pass
            time.sleep(0.1)

    threads = [threading.Thread(target=client, args=(k,)) for k in range(clients)]
    side = [threading.Thread(target=reader) for _ in range(2)] + [threading.Thread(target=killer),
                                                                    threading.Thread(target=watch_memory)]
    started = time.time()
    for t in threads + side:
        t.start()
    for t in threads:
        t.join(timeout=600)
    elapsed = time.time() - started
    stop_reading.set()
    for t in side:
        t.join(timeout=60)
    try:
        check(not errors, "; ".join(errors[:5]))
        check(killed.is_set(), "the server was never killed")
        check(len(answered) == count, f"{len(answered)} of {count} reigns answered")
        entries = servers[-1].hall("?edition=ru&limit=1000")
        total = hall_total(servers[-1])
        ids = {answered[i][1] for i in answered}
        check(len(ids) == count, f"{count} reigns answered with {len(ids)} entries")
        # Every answered entry holds its own recording; none is missing.
        lost = 0
        for i, (st, entry_id) in answered.items():
            status, _, body = servers[-1].request("GET", f"/api/reigns/{entry_id}.rec")
            if status != 200 or body != reigns[i]:
                lost += 1
        extra = total - count
        check(lost == 0, f"{lost} answered entries are missing")
        check(extra == 0, f"{extra} entries that no answer named")
        check(len(entries) == 1000 and entries[0]["place"] == 1, "the hall read back")
        reads.sort()
        p99 = reads[int(len(reads) * 0.99) - 1] * 1000 if reads else float("nan")
        print(f"figure {label}: hall_verified_submissions_per_second {count / elapsed:.0f} "
              f"({clients} clients, {len(servers)} server(s), {count} reigns in {elapsed:.1f} s, one server killed "
              f"and started again; goal {'>= 1000' if len(servers) > 1 else '>= 500'})")
        print(f"figure {label}: hall_read_p99_ms {p99:.1f} ({len(reads)} reads of /api/hall under the load; goal <= 50)")
        print(f"figure {label}: hall_lost_entries {lost} (tested: 0)")
        print(f"figure {label}: hall_peak_rss_kb {peak[0]} (the largest server's peak; goal <= 65536)")
    finally:
        for s in servers:
            s.stop()


def hall_total(srv):
    status, _, body = srv.request("GET", "/api/hall?limit=1")
    return json.loads(body)["total"]


@scenario
def load_sqlite(scratch):
    """50 clients, 2000 reigns, one SQLite server killed and started again."""
    load(scratch, [os.path.join(scratch, "load.sqlite")], "sqlite")


@scenario
def load_postgres(scratch):
    """50 clients, 2000 reigns, two servers on one PostgreSQL, one killed."""
    pg = Cluster(scratch).start()
    try:
        load(scratch, [pg.url(), pg.url()], "postgres")
    finally:
        pg.stop()


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--list", action="store_true")
    p.add_argument("--hall")
    p.add_argument("--maker")
    p.add_argument("--data")
    p.add_argument("--replays")
    p.add_argument("--build")
    p.add_argument("scenario", nargs="?")
    ARGS = p.parse_args()
    if ARGS.list:
        print("\n".join(SCENARIOS))
        return 0
    scratch = tempfile.mkdtemp(prefix="kelvoran-hall-test-")
    try:
        SCENARIOS[ARGS.scenario](scratch)
    except Failure as e:
        print(f"FAIL {ARGS.scenario}: {e}")
        for name in os.listdir(scratch):
            if name.endswith(".log"):
                print(f"--- {name}\n{open(os.path.join(scratch, name), 'rb').read()[-3000:].decode('utf-8', 'replace')}")
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{ARGS.scenario}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
