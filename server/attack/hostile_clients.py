#!/usr/bin/env python3
"""Attacks numfall-leaderboard on loopback as a hostile internet would, and checks
that honest game-style clients are still answered within 2 s throughout.

Every attack is bounded in time and bytes and stops by itself; the only target is
a server this script starts on 127.0.0.1 with its own temporary SQLite file.

  server/attack/hostile_clients.py BUILD/server/numfall-leaderboard [ATTACK ...]

ATTACK is one of: headers, drip, length, idle, drain (all when none is given).
Prints one line per attack and outcome; exits 1 if any outcome misses its goal.
"""

import os
import re
import selectors
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

CROWDS = (16, 256, 2000)          # attacking connections
ATTACK_SECONDS = 10               # each crowd attack lasts this long
HONEST_DEADLINE = 2.0             # an honest request must be answered within this
HEADER_FLOOD_SECONDS = 20
HEADER_FLOOD_BYTES = 612 << 20    # what once took the server from 9 MB to 1.4 GB
HEADER_FLOOD_MEMORY_GOAL_MB = 64
DRAIN_GOAL_SECONDS = 5 + 1.5      # the default drain time, and a margin to exit


def attacker_address(i):
    """Spread attackers over 127.0.1.1 upwards, so no per-address cap alone saves the day."""
    return "127.0.%d.%d" % (1 + i // 250, 1 + i % 250)


class Server:
    def __init__(self, binary, folder, extra=()):
        self.log = open(os.path.join(folder, "server.log"), "w")
        args = [binary, "--port", "0", "--bind", "127.0.0.1", "--rate-limit", "0",
                "--db", os.path.join(folder, "attack.sqlite3"), *extra]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
        if not match:
            raise RuntimeError("the server did not start: " + line)
        self.port = int(match.group(1))

    def cpu_seconds(self):
        """The server's CPU time so far (user and system)."""
        try:
            with open("/proc/%d/stat" % self.proc.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return 0.0

    def rss_mb(self):
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024.0
        except OSError:
            pass
        return 0.0

    def stop(self, timeout=30):
        """SIGTERM, then the seconds it took to exit (None if it had to be killed)."""
        if self.proc.poll() is not None:
            return 0.0
        start = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout)
            return time.monotonic() - start
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def connect(port, source="", timeout=HONEST_DEADLINE):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    if source:
        s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def request(port, raw, source):
    """Sends one request on a fresh connection; True if a whole status line came back."""
    try:
        with connect(port, source) as s:
            s.sendall(raw)
            reply = b""
            while b"\r\n\r\n" not in reply:
                chunk = s.recv(4096)
                if not chunk:
                    return False
                reply += chunk
            return reply.startswith(b"HTTP/1.1 2")
    except OSError:
        return False


class HonestPlayers:
    """Game-style clients in a process of their own (so the attack's own work cannot
    delay them): each reads the top ten or checks health on a fresh connection,
    from its own address, ten times a second."""

    def __init__(self, port, seconds):
        self.proc = subprocess.Popen([sys.executable, __file__, "--honest", str(port), str(seconds)],
                                     stdout=subprocess.PIPE, text=True)
        self.answered, self.late, self.worst = 0, 0, 0.0

    def collect(self):
        out, _ = self.proc.communicate(timeout=120)
        self.answered, self.late, worst = out.split()
        self.answered, self.late, self.worst = int(self.answered), int(self.late), float(worst)

    def summary(self):
        return "honest %d answered, %d late or lost, worst %.2f s" % (self.answered, self.late, self.worst)


def play_honestly(port, seconds, players=4):
    answered, late, worst = [0], [0], [0.0]
    lock = threading.Lock()
    until = time.monotonic() + seconds
    reads = [b"GET /v1/top?limit=10 HTTP/1.1\r\nHost: lb\r\nConnection: close\r\n\r\n",
             b"GET /v1/health HTTP/1.1\r\nHost: lb\r\nConnection: close\r\n\r\n"]

    def play(i):
        n = 0
        while time.monotonic() < until:
            start = time.monotonic()
            ok = request(port, reads[n % 2], "127.0.0.%d" % (200 + i))
            took = time.monotonic() - start
            with lock:
                worst[0] = max(worst[0], took)
                if ok and took <= HONEST_DEADLINE:
                    answered[0] += 1
                else:
                    late[0] += 1
            n += 1
            time.sleep(0.1)

    threads = [threading.Thread(target=play, args=(i,)) for i in range(players)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(answered[0], late[0], "%.3f" % worst[0])


class Crowd:
    """N attacking connections kept open (reopened when the server closes one). A
    connection sends `opening` first, then `feed()` every `every` seconds, or as
    fast as the socket takes it when `every` is 0."""

    def __init__(self, port, count, opening, feed, every):
        self.port, self.count, self.opening, self.feed, self.every = port, count, opening, feed, every
        self.selector = selectors.DefaultSelector()
        self.sent = 0
        self.reopened = 0
        self.refused = 0

    def open(self, i):
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            s.bind((attacker_address(i), 0))
            s.connect_ex(("127.0.0.1", self.port))
            events = selectors.EVENT_READ | (selectors.EVENT_WRITE if self.every == 0 else 0)
            self.selector.register(s, events, {"i": i, "due": 0.0, "opened": False})
        except OSError:
            self.refused += 1

    def reopen(self, s, state):
        self.selector.unregister(s)
        s.close()
        self.reopened += 1
        self.open(state["i"])

    def send(self, s, state, now):
        try:
            payload = self.feed() if state["opened"] else self.opening
            if payload:
                self.sent += s.send(payload)
            state["opened"] = True
            state["due"] = now + self.every
        except (BlockingIOError, InterruptedError):
            pass
        except OSError:
            pass  # not connected yet, or closed: the read side tells which

    def run(self, seconds):
        for i in range(self.count):
            self.open(i)
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            for key, events in self.selector.select(timeout=0.05):
                s, state = key.fileobj, key.data
                if events & selectors.EVENT_READ:
                    try:
                        if s.recv(65536):
                            continue
                    except BlockingIOError:
                        continue
                    except OSError:
                        pass
                    self.reopen(s, state)
                elif events & selectors.EVENT_WRITE:
                    self.send(s, state, time.monotonic())
            if self.every > 0:
                now = time.monotonic()
                for key in list(self.selector.get_map().values()):
                    if key.data["due"] <= now:
                        self.send(key.fileobj, key.data, now)
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()
        self.selector.close()


def crowd_attack(binary, folder, name, opening, feed, every):
    results = []
    for count in CROWDS:
        server = Server(binary, folder)
        crowd = Crowd(server.port, count, opening, feed, every)
        honest = HonestPlayers(server.port, ATTACK_SECONDS)
        cpu_before = server.cpu_seconds()
        crowd.run(ATTACK_SECONDS)
        rss = server.rss_mb()
        cpu = server.cpu_seconds() - cpu_before
        honest.collect()
        ok = honest.late == 0 and honest.answered > 0
        results.append(ok)
        print("%-8s %5d conns: %s; attackers sent %.0f MB, reconnected %d times; server CPU %.1f s,"
              " RSS %.0f MB -> %s"
              % (name, count, honest.summary(), crowd.sent / 1e6, crowd.reopened, cpu, rss,
                 "ok" if ok else "FAIL"), flush=True)
        server.stop()
    return all(results)


def header_flood(binary, folder):
    server = Server(binary, folder)
    before = server.rss_mb()
    peak = before
    sent = 0
    connections = 0
    chunk = b"X-Flood: " + b"f" * 1000 + b"\r\n"
    until = time.monotonic() + HEADER_FLOOD_SECONDS
    while time.monotonic() < until and sent < HEADER_FLOOD_BYTES:
        try:
            with connect(server.port, timeout=1.0) as s:
                connections += 1
                s.sendall(b"GET /v1/health HTTP/1.1\r\nHost: lb\r\n")
                while time.monotonic() < until and sent < HEADER_FLOOD_BYTES:
                    for _ in range(1000):
                        s.sendall(chunk)
                        sent += len(chunk)
                    peak = max(peak, server.rss_mb())
        except OSError:
            pass  # the server closed it: open another, as an attacker would
        peak = max(peak, server.rss_mb())
    time.sleep(0.5)
    after = server.rss_mb()
    answered = request(server.port, b"GET /v1/health HTTP/1.1\r\nHost: lb\r\n\r\n", "127.0.0.200")
    ok = peak - before < HEADER_FLOOD_MEMORY_GOAL_MB and answered
    print("headers  1 conn at a time: sent %.0f MB of headers over %d connections in %d s; server RSS %.0f MB,"
          " peak %.0f MB, after %.0f MB; honest %s -> %s"
          % (sent / 1e6, connections, HEADER_FLOOD_SECONDS, before, peak, after,
             "answered" if answered else "NOT answered", "ok" if ok else "FAIL"), flush=True)
    server.stop()
    return ok


def drain(binary, folder):
    server = Server(binary, folder)
    dripper = connect(server.port, attacker_address(0), timeout=1.0)
    dripper.sendall(b"GET /v1/health HTTP/1.1\r\nHost: lb\r\n")
    time.sleep(0.5)  # the server has it in hand
    stop_thread_result = []
    stopper = threading.Thread(target=lambda: stop_thread_result.append(server.stop(timeout=30)))
    stopper.start()
    while stopper.is_alive():
        try:
            dripper.send(b"x")
        except OSError:
            break
        stopper.join(1.0)
    stopper.join()
    dripper.close()
    took = stop_thread_result[0]
    ok = took is not None and took <= DRAIN_GOAL_SECONDS and server.proc.returncode == 0
    print("drain    1 dripping conn: SIGTERM to exit %s (status %s) -> %s"
          % ("never (killed after 30 s)" if took is None else "%.2f s" % took, server.proc.returncode,
             "ok" if ok else "FAIL"), flush=True)
    return ok


ATTACKS = {
    "headers": header_flood,
    # One byte a second of a header that never ends.
    "drip": lambda b, f: crowd_attack(b, f, "drip", b"GET /v1/health HTTP/1.1\r\nHost: lb\r\n", lambda: b"X", 1.0),
    # A body declared at 10^12 bytes, then junk as fast as the socket takes it.
    "length": lambda b, f: crowd_attack(
        b, f, "length", b"POST /v1/players HTTP/1.1\r\nHost: lb\r\nContent-Length: 1000000000000\r\n\r\n",
        lambda: b"j" * 65536, 0.0),
    # Connections opened and never used.
    "idle": lambda b, f: crowd_attack(b, f, "idle", b"", lambda: b"", 3600.0),
    "drain": drain,
}


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--honest":
        play_honestly(int(sys.argv[2]), float(sys.argv[3]))
        return 0
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    chosen = sys.argv[2:] or list(ATTACKS)
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    failed = []
    with tempfile.TemporaryDirectory(prefix="numfall-attack-") as folder:
        for name in chosen:
            if not ATTACKS[name](binary, folder):
                failed.append(name)
    print("hostile clients: %d passed, %d failed" % (len(chosen) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
