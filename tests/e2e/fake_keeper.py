#!/usr/bin/env python3
"""Keepers that hold a game up, on the socket SOCKET:

    fake_keeper.py dribble SOCKET READY
        takes every connection and answers each request "refused", one
        byte every 3 s (a whole answer takes 15 s)
    fake_keeper.py stall SOCKET READY
        listens with the shortest queue, never takes a connection, and
        fills the queue itself, so that the next connect has to wait
Creates the file READY once it listens, then serves until killed.
"""
import os
import socket
import struct
import sys
import threading
import time


def dribble(s):
    while True:
        c, _ = s.accept()
        threading.Thread(target=answer_slowly, args=(c,), daemon=True).start()


def answer_slowly(c):
    try:
        c.recv(65536)
        for b in struct.pack("<I", 1) + b"N":
            c.send(bytes([b]))
            time.sleep(3)
    except OSError:
        pass


def stall(path, s):
    held = []
    while True:
        c = socket.socket(socket.AF_UNIX)
        c.setblocking(False)
        try:
            c.connect(path)
        except (BlockingIOError, InterruptedError):
            break
        held.append(c)
    return held


def main():
    mode, path, ready = sys.argv[1:4]
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o666)
    s.listen(0)
    held = stall(path, s) if mode == "stall" else []
    open(ready, "w").close()
    if mode == "dribble":
        dribble(s)
    time.sleep(1e6)
    del held


main()
