#!/usr/bin/env python3
"""Speaks the keeper's protocol at its socket, as any program of a player
could: a 32-bit length (little-endian), a kind byte and its fields.

    ask_keeper.py SOCKET write SECTION KEY VALUE
        one update writing KEY=VALUE in SECTION; prints the answer: Y done,
        N refused, C not made
    ask_keeper.py SOCKET read
        prints the file as the keeper answers a read (nothing when refused)
    ask_keeper.py SOCKET hog SECTION READY
        asks 50 times, a connection each, for a change of SECTION (refused,
        and the connection ended), then opens connections that ask for
        reads without ever taking the answers until the keeper takes no
        more of hers, creates the file READY and sleeps
    ask_keeper.py SOCKET timed SECTION KEY VALUE
        as write, and prints the milliseconds the answer took after it
    ask_keeper.py SOCKET burst N
        N connections made and closed at once, one after another
    ask_keeper.py SOCKET hold N READY
        N connections made and held, none asking anything; creates READY
        and sleeps
    ask_keeper.py SOCKET idle | half
        one connection that asks nothing, or sends half a frame's length;
        prints the seconds until the keeper ended it
    ask_keeper.py SOCKET bad N
        N connections, each sending a request too large to be one
"""
import socket
import struct
import sys
import time


def frame(kind, fields=b""):
    body = kind + fields
    return struct.pack("<I", len(body)) + body


def text(t):
    return struct.pack("<I", len(t)) + t


def write(section, key, value):
    change = b"W" + text(section) + text(key) + text(value) + text(b"")
    return frame(b"U", struct.pack("<I", 1) + change)


def answer(s):
    head = s.recv(4, socket.MSG_WAITALL)
    if len(head) != 4:
        return b""
    (n,) = struct.unpack("<I", head)
    return s.recv(n, socket.MSG_WAITALL)


def connect(path):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    return s


def main():
    begun = time.monotonic()
    path, mode = sys.argv[1], sys.argv[2]
    if mode == "burst":
        for _ in range(int(sys.argv[3])):
            connect(path).close()
        return
    if mode == "hold":
        held = [connect(path) for _ in range(int(sys.argv[3]))]
        open(sys.argv[4], "w").close()
        time.sleep(1e6)
        return
    if mode == "bad":
        for _ in range(int(sys.argv[3])):
            c = connect(path)
            try:
                c.sendall(b"\xff\xff\xff\xff")
                while c.recv(4096):
                    pass
            except OSError:
                pass
            c.close()
        return
    s = connect(path)
    if mode in ("idle", "half"):
        t0 = time.monotonic()
        if mode == "half":
            s.sendall(b"\x05\x00")
        s.settimeout(60)
        while s.recv(4096):
            pass
        print("%.1f" % (time.monotonic() - t0))
    elif mode == "timed":
        s.sendall(write(*(a.encode() for a in sys.argv[3:6])))
        a = answer(s)
        print("%s %.1f" % (a.decode(), (time.monotonic() - begun) * 1000))
    elif mode == "write":
        s.sendall(write(*(a.encode() for a in sys.argv[3:6])))
        print(answer(s).decode())
    elif mode == "read":
        s.sendall(frame(b"R"))
        a = answer(s)
        sys.stdout.write(a[1:].decode() if a[:1] == b"F" else "")
    elif mode == "hog":
        for _ in range(50):
            s.sendall(write(sys.argv[3].encode(), b"laut", b"9"))
            answer(s)
            s = connect(path)
        held = [s]
        while len(held) < 8:
            c = connect(path)
            c.setblocking(False)
            try:
                while True:
                    c.send(frame(b"R"))
            except (BlockingIOError, BrokenPipeError, ConnectionResetError):
                pass
            held.append(c)
        open(sys.argv[4], "w").close()
        time.sleep(1e6)


if __name__ == "__main__":
    main()
