#!/usr/bin/env python3
"""Watches pixels of the X screen, fast enough to see a field light up.

    screen.py WX WY SECONDS MODE [ARG...]

WX WY is the window's top-left corner. The four board points are one point
inside each of the fields green, red, yellow, blue (field numbers 0..3).
MODE:
  save FILE     store the colours of the four points (the board in a game)
  lit FILE      wait until exactly one point differs from FILE; print its field
  dark FILE     wait until all four equal FILE again
  shows N FILE  wait until the point of field N differs from FILE
  black X Y     wait until the window's pixel X Y is black
  player        wait until the turn label is green: the player's turn
  computer      wait until it is no longer green
A wait gives up after SECONDS with status 1.
"""
import struct
import subprocess
import sys
import time

POINTS = [(125, 144), (245, 144), (125, 264), (245, 264)]
# The label that tells whose turn it is, and its colour on the player's turn.
TURN_LABEL = (340, 70, 117, 29)
PLAYER_GREEN = bytes([51, 204, 51])


def grab():
    data = subprocess.run(["xwd", "-root", "-silent"], check=True,
                          stdout=subprocess.PIPE).stdout
    head = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line, ncolors = head[0], head[11], head[12], head[19]
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8

    def pixel(x, y):
        at = start + y * bytes_per_line + x * step
        return data[at:at + 3]
    return pixel


def main():
    wx, wy, seconds, mode = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    args = sys.argv[5:]
    if mode == "save":
        pixel = grab()
        with open(args[0], "w") as f:
            f.write(" ".join(pixel(wx + x, wy + y).hex() for x, y in POINTS))
        return 0
    if mode not in ("black", "player", "computer"):
        with open(args[-1]) as f:
            base = f.read().split()
    deadline = time.monotonic() + seconds
    while True:
        pixel = grab()
        if mode == "black":
            if pixel(wx + int(args[0]), wy + int(args[1])) == b"\0\0\0":
                return 0
        elif mode in ("player", "computer"):
            lx, ly, lw, lh = TURN_LABEL
            green = any(pixel(wx + lx + i, wy + ly + j) == PLAYER_GREEN
                        for j in range(lh) for i in range(lw))
            if green == (mode == "player"):
                return 0
        else:
            now = [pixel(wx + x, wy + y).hex() for x, y in POINTS]
            differ = [i for i in range(4) if now[i] != base[i]]
            if mode == "lit" and len(differ) == 1:
                print(differ[0])
                return 0
            if mode == "dark" and not differ:
                return 0
            if mode == "shows" and int(args[0]) in differ:
                return 0
        if time.monotonic() >= deadline:
            return 1


sys.exit(main())
