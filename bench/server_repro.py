#!/usr/bin/env python3
# server_repro.py - the local server's hostile-input reproductions, run against a built
# `localserver` program; prints one figure per line, to compare two builds.
#   bench/server_repro.py build/rel/tools/localserver/localserver [name ...]
# Names: utf8 patch query limit flips slow streams leaderboard (default: all).
import http.client
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time


class Server:
    def __init__(self, binary, data, *args):
        self.proc = subprocess.Popen([binary, "--port", "0", "--data", data, *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode().strip()
        self.port = int(line) if line.isdigit() else 0
        self.peak = 0

    def ok(self):
        return self.port > 0

    def request(self, method, path, body=None, timeout=120):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        conn.request(method, path, body=body, headers={"Host": f"127.0.0.1:{self.port}"})
        res = conn.getresponse()
        data = res.read()
        conn.close()
        return res.status, data

    def rss_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
        return 0

    def hwm_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
        return 0

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=300)
        err = self.proc.stderr.read().decode(errors="replace")
        return err


def users_tree(megabytes):
    parts, size, i = [], 0, 0
    while size < megabytes << 20:
        user = (f'"u{i}":{{"name":"Player {i}","money":{i * 7 % 100000},"score":{i * 13 % 9000},'
                f'"avatar":{{"settings":3,"fbAvUrl":"1000{i}"}},"level":{{"classic":12,"versus":4}}}}')
        parts.append(user)
        size += len(user) + 1
        i += 1
    return '{"users":{' + ",".join(parts) + "}}"


def fresh(name):
    d = tempfile.mkdtemp(prefix=f"voq-repro-{name}-")
    return d


def utf8(binary):
    d = fresh("utf8")
    s = Server(binary, d)
    status, _ = s.request("PUT", "/u/%FF.json", b"1")
    _, whole = s.request("GET", "/.json")
    try:
        whole.decode("utf-8")
        valid = "valid"
    except UnicodeDecodeError:
        valid = "INVALID"
    s.stop()
    again = Server(binary, d)
    started = again.ok()
    err = again.stop()
    print(f"utf8: PUT /u/%FF.json -> {status}; GET /.json is {valid} UTF-8; restart "
          f"{'starts' if started else 'FAILS: ' + err.strip().splitlines()[-1]}")
    shutil.rmtree(d)


def patch(binary):
    d = fresh("patch")
    s = Server(binary, d)
    status, _ = s.request("PATCH", "/.json", b'{"a/b":3,"a":4}')
    _, tree = s.request("GET", "/.json")
    s.stop()
    print(f"patch: PATCH /.json {{\"a/b\":3,\"a\":4}} -> {status}; tree after: {tree.decode()}")
    shutil.rmtree(d)


def query(binary):
    d = fresh("query")
    s = Server(binary, d)
    s.request("PUT", "/.json", b'{"a":{"x":1,"y":{"z":2}},"b":2,"c":"three"}')
    for path in ["/.json?shallow=true", '/.json?orderBy="$key"&limitToFirst=1', "/.json?print=silent"]:
        status, body = s.request("GET", path.replace('"', "%22"))
        print(f"query: GET {path} -> {status}, {len(body)} bytes: {body[:60].decode()}")
    status, body = s.request("PUT", "/b.json?print=silent", b"5")
    print(f"query: PUT /b.json?print=silent -> {status}, {len(body)} bytes")
    s.stop()
    shutil.rmtree(d)


def limit(binary, big):
    d = fresh("limit")
    s = Server(binary, d, "--max-tree-mb", "1")
    results = []

    def put(i):
        results.append(s.request("PUT", f"/chat/m{i}.json", b'"' + b"m" * 100000 + b'"')[0])

    threads = [threading.Thread(target=put, args=(i,)) for i in range(32)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    _, tree = s.request("GET", "/.json")
    print(f"limit: --max-tree-mb 1, 32 concurrent 100 KB PUTs: {results.count(200)} taken, "
          f"tree {len(tree) / 1e6:.2f} MB")
    s.request("DELETE", "/chat.json")
    status, _ = s.request("PUT", "/control.json", b'"' + b"\\u0001" * 200000 + b'"')
    _, tree = s.request("GET", "/.json")
    print(f"limit: --max-tree-mb 1, a PUT of 200,000 control characters -> {status}, tree {len(tree) / 1e6:.2f} MB")
    s.stop()
    shutil.rmtree(d)
    if not big:
        return
    d = fresh("limit-big")
    s = Server(binary, d)
    body = b'"' + b"\\u0001" * (16 * 1024 * 1024 // 6) + b'"'
    taken = 0
    for i in range(70):
        if s.request("PUT", f"/big/b{i}.json", body, timeout=600)[0] == 200:
            taken += 1
    s.stop()
    size = os.path.getsize(os.path.join(d, "database.json"))
    again = Server(binary, d)
    started = again.ok()
    again.stop()
    print(f"limit: defaults, 70 PUTs of a 16 MB string: {taken} taken, snapshot {size / 2**30:.2f} GiB, "
          f"restart {'starts' if started else 'FAILS'}")
    shutil.rmtree(d)


def flips(binary):
    d = fresh("flips")
    s = Server(binary, d)
    s.request("PUT", "/.json", json.dumps({
        "users": {f"u{i}": {"name": f"Player {i}", "money": i * 37, "score": i * 11} for i in range(20)},
        "curLiveVer": "12|1"}).encode())
    _, expected = s.request("GET", "/.json")
    s.stop()
    snapshot = open(os.path.join(d, "database.json"), "rb").read()
    rng = random.Random(28)
    silent = refused = same = 0
    for _ in range(200):
        flipped = bytearray(snapshot)
        at = rng.randrange(len(flipped))
        flipped[at] ^= 1 << rng.randrange(8)
        case = fresh("flip")
        with open(os.path.join(case, "database.json"), "wb") as f:
            f.write(flipped)
        t = Server(binary, case)
        if not t.ok():
            refused += 1
        else:
            _, got = t.request("GET", "/.json")
            if json.loads(got) == json.loads(expected):
                same += 1
            else:
                silent += 1
        t.stop()
        shutil.rmtree(case)
    print(f"flips: 200 one-bit flips of database.json: {silent} loaded as a different tree, "
          f"{refused} refused, {same} loaded the same tree")
    shutil.rmtree(d)


def slow(binary):
    d = fresh("slow")
    s = Server(binary, d)
    for count in (32, 50):
        socks = []
        for _ in range(count):
            c = socket.create_connection(("127.0.0.1", s.port))
            c.sendall(b"G")
            socks.append(c)
        stop = threading.Event()
        text = f"ET /.json HTTP/1.1\r\nHost: 127.0.0.1:{s.port}\r\nX-Slow: " + "x" * 200

        def trickle():
            for ch in text:
                if stop.wait(1.0):
                    return
                for c in socks:
                    try:
                        c.send(ch.encode())
                    except OSError:
                        pass

        t = threading.Thread(target=trickle)
        t.start()
        time.sleep(1.5)
        start = time.monotonic()
        try:
            status, _ = s.request("GET", "/.json", timeout=90)
        except Exception as e:  # noqa: BLE001
            status = type(e).__name__
        waited = time.monotonic() - start
        stop.set()
        t.join()
        for c in socks:
            c.close()
        print(f"slow: {count} clients sending one header byte a second: another GET -> {status} after {waited:.2f} s")
        time.sleep(6)
    s.stop()
    shutil.rmtree(d)


def streams(binary, count):
    d = fresh("streams")
    with open(os.path.join(d, "database.json"), "w") as f:
        f.write(users_tree(16))
    s = Server(binary, d, "--max-tree-mb", "512")
    base = s.rss_mb()
    socks = []
    for _ in range(count):
        c = socket.socket()
        c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        c.connect(("127.0.0.1", s.port))
        c.sendall(f"GET /.json HTTP/1.1\r\nHost: 127.0.0.1:{s.port}\r\nAccept: text/event-stream\r\n\r\n".encode())
        socks.append(c)
    time.sleep(4)
    peak = s.hwm_mb()
    for c in socks:
        c.close()
    s.stop()
    print(f"streams: 16 MB tree, {count} streams on /.json that never read: {base} MB -> peak {peak} MB")
    shutil.rmtree(d)


def leaderboard(binary):
    d = fresh("leaderboard")
    with open(os.path.join(d, "database.json"), "w") as f:
        f.write(users_tree(16))
    s = Server(binary, d, "--max-tree-mb", "512")
    base = s.rss_mb()
    start = time.monotonic()
    s.request("GET", "/getLeaderBoadMoney")
    one = time.monotonic() - start
    done = []

    def call():
        s.request("GET", "/getLeaderBoadMoney")
        done.append(1)

    threads = [threading.Thread(target=call) for _ in range(8)]
    for t in threads:
        t.start()
    time.sleep(0.05)
    start = time.monotonic()
    s.request("PUT", "/users/u1/money.json", b"5")
    write = time.monotonic() - start
    for t in threads:
        t.join()
    peak = s.hwm_mb()
    s.stop()
    print(f"leaderboard: 16 MB users: one call {one:.3f} s; eight at once: {base} MB -> peak {peak} MB, "
          f"a one-key write meanwhile {write:.3f} s")
    shutil.rmtree(d)


def main():
    binary = sys.argv[1]
    names = sys.argv[2:] or ["utf8", "patch", "query", "limit", "flips", "slow", "streams", "leaderboard"]
    for name in names:
        if name == "utf8":
            utf8(binary)
        elif name == "patch":
            patch(binary)
        elif name == "query":
            query(binary)
        elif name in ("limit", "limit-big"):
            limit(binary, name == "limit-big")
        elif name == "flips":
            flips(binary)
        elif name == "slow":
            slow(binary)
        elif name.startswith("streams"):
            streams(binary, int(name.split(":")[1]) if ":" in name else 128)
        elif name == "leaderboard":
            leaderboard(binary)


if __name__ == "__main__":
    main()
