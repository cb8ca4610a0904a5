#!/usr/bin/env python3
"""Writes the seeds of server_bodies for the seat-part, chat, call and card-view parsers: the
first byte picks the parser (6, 7, 8, 9), the rest is a body as the client sends it."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server_bodies")


def words(*ws):
    return struct.pack("<%di" % len(ws), *ws)


def seat(user=5001, chair=1):
    return words(user, 1025, 0, chair)


def write(name, selector, body):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes([selector]) + body)


write("seat", 6, seat() + bytes(16))
chat = seat() + b"machine".ljust(32, b"\0") + b"<c=255>hi #r".ljust(80, b"\0")
write("chat", 7, chat)
write("call", 8, seat() + words(6001, 1) + bytes(16))
write("cardview", 9, seat() + words(6001, 1) + bytes(16))
