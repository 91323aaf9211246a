#!/usr/bin/env python3
"""The keeper's service under load, as root: the built quorlx-keeper run by
systemd-socket-activate, as its unit runs it (one process for every game),
on a socket and a folder of this bench's own.

    bench/keeper_service.py BUILD

- its memory while 1, 10 and 100 games (each a player of her own) read and
  save through it as fast as they can for 3 s: the keeper's peak and last
  resident size (VmHWM, VmRSS);
- a player's save of her five options, 200 in a row, alone and while
  another player floods the keeper: her share of connections held with
  answers never taken, connections made and closed as fast as she can, and
  requests the keeper refuses, each on a connection of its own: median and
  worst time of a save.
"""
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "package"))
from ask_keeper import answer, frame, text  # noqa: E402  the protocol, as a player's program speaks it


def update(changes):
    out = struct.pack("<I", len(changes))
    for section, key, value in changes:
        out += b"W" + text(section) + text(key) + text(value) + text(b"")
    return frame(b"U", out)


def ask(path, request):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.sendall(request)
    a = answer(s)
    s.close()
    return a


def as_user(uid, fn):
    pid = os.fork()
    if pid == 0:
        try:
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
            fn()
        finally:
            os._exit(0)
    return pid


def status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def options(login, n):
    v = str(n % 2).encode()
    return update([(login, k, v) for k in (b"laut", b"hund", b"viel", b"ohne", b"schnell")])


def main():
    build = sys.argv[1]
    if os.geteuid() != 0:
        print("needs root: the players are user ids of their own")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="quorlx-keeper-bench.")
    os.chmod(work, 0o755)
    folder = os.path.join(work, "state")
    os.mkdir(folder, 0o700)
    with open(os.path.join(folder, "QuorlX.mrk"), "w") as f:
        f.write("[Beste]\n" + "".join("b%d=%03d Spieler %d\n" % (i, 95 - 5 * i, i) for i in range(1, 11)))
        f.write("".join("[player%d]\nlaut=1\nhund=0\nviel=0\nohne=0\nschnell=2\n" % i for i in range(40)))
    open(os.path.join(folder, "QuorlX.mrk.journal"), "w").close()
    path = os.path.join(work, "keeper.socket")
    keeper = subprocess.Popen(["systemd-socket-activate", "--listen=" + path,
                               os.path.join(build, "quorlx-keeper"), folder],
                              stderr=open(os.path.join(work, "keeper.log"), "w"))
    while not os.path.exists(path):
        time.sleep(0.01)
    os.chmod(path, 0o666)
    ask(path, frame(b"R"))
    try:
        print("memory of the keeper (kB), games reading and saving for 3 s each:")
        for games in (1, 10, 100):
            end = time.monotonic() + 3

            def play():
                n = 0
                while time.monotonic() < end:
                    ask(path, frame(b"R"))
                    ask(path, options(b"x", n))
                    n += 1

            pids = [as_user(30000 + i, play) for i in range(games)]
            for p in pids:
                os.waitpid(p, 0)
            print("  %3d games: peak %d, now %d" % (games, status(keeper.pid, "VmHWM"), status(keeper.pid, "VmRSS")))

        def saves():
            times = []
            for n in range(200):
                t0 = time.monotonic()
                a = ask(path, options(b"nobody", n))
                times.append((time.monotonic() - t0) * 1000)
                assert a == b"Y", a
            return times

        def timed(label):
            r, w = os.pipe()
            pid = as_user(65534, lambda: os.write(w, repr(saves()).encode()))
            os.close(w)
            data = b""
            while chunk := os.read(r, 65536):
                data += chunk
            os.waitpid(pid, 0)
            t = eval(data)
            print("  %s: median %.2f ms, worst %.2f ms" % (label, statistics.median(t), max(t)))

        print("a save of the five options (200 in a row):")
        timed("alone")

        def flood():
            held = []
            for _ in range(4):
                s = socket.socket(socket.AF_UNIX)
                s.connect(path)
                s.setblocking(False)
                try:
                    while True:
                        s.send(frame(b"R"))
                except OSError:
                    pass
                held.append(s)
            while True:
                try:
                    socket.socket(socket.AF_UNIX).connect(path)
                    ask(path, update([(b"Beste", b"b1", b"999 Mallory")]))
                except OSError:
                    pass

        flooders = [as_user(40000, flood) for _ in range(8)]
        time.sleep(0.5)
        timed("beside a flooding player (8 processes)")
        for p in flooders:
            os.kill(p, 9)
            os.waitpid(p, 0)
    finally:
        keeper.terminate()
        keeper.wait()
        subprocess.run(["rm", "-rf", work])


main()
