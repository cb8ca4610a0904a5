#!/usr/bin/env python3
"""Writes the seeds of the server fuzz targets. server_bodies: the first byte picks the parser
(6 seat part, 7 chat, 8 call, 9 card view, 10 section, 11 safe-box move, 13 welfare claim), the
rest is a body as the client sends it."""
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
write("section", 10, seat() + words(1) + bytes(16))
write("safebox", 11, seat() + words(0, 100, 4321) + bytes(84))
write("welfare", 13, seat() + bytes(36) + words(1, 0) + bytes(44))

# server_session: records of u32 id, u8 flags (1 reply wanted, 2 clock + 4 s, 0x80 raw bytes),
# u16 length, body.
SESSION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server_session")
os.makedirs(SESSION, exist_ok=True)


def record(rid, flags, body=b""):
    return struct.pack("<IBH", rid, flags, len(body)) + body


def enter(user, chair, look_on=0):
    return words(user, 0, 0, 1025, 0, chair) + bytes(32) + words(look_on) + bytes(48)


def throw(cards):
    return bytes(60) + words(len(cards), *cards)


hand = (record(201001, 1) + record(200110, 1, enter(5001, 1)) + record(201160, 0, seat() + bytes(16)) +
        record(221070, 1, seat() + words(0, 3) + bytes(16)) + record(221080, 1, throw([1])) +
        record(223000, 1, seat() + bytes(40)) + record(229510, 0, words(1025, 5001, 19840329, 0, 4, 1)) +
        record(0, 2) + record(0, 2) + record(201140, 1, seat() + words(1) + bytes(12)))
with open(os.path.join(SESSION, "hand"), "wb") as f:
    f.write(hand)
peers = (record(200110, 1, enter(6001, 1, 1)) + record(201211, 0, chat) +
         record(229550, 0, seat(6001) + bytes(16)) + record(201140, 1, seat(6001) + words(1) + bytes(12)) +
         record(201125, 1, seat(6001) + bytes(80)))
with open(os.path.join(SESSION, "looker"), "wb") as f:
    f.write(peers)
money = (record(200110, 1, enter(5001, 0)) + record(200040, 1, bytes(76)) +
         record(200043, 1, bytes(76)) + record(200041, 1, bytes(20) + words(100, 0) + bytes(84)) +
         record(200042, 1, bytes(20) + words(100, 0) + bytes(84)) + record(214010, 1, bytes(320)) +
         record(214000, 1, bytes(52) + words(1, 0) + bytes(44)) + record(201300, 1, seat(5001, 0) + bytes(16)) +
         record(201165, 1, seat(5001, 0) + bytes(16)))
with open(os.path.join(SESSION, "money"), "wb") as f:
    f.write(money)
raw = record(201001, 1) + record(0, 0x80, words(21) + b"junk" * 8)
with open(os.path.join(SESSION, "raw"), "wb") as f:
    f.write(raw)

# server_match: the same records; flags bit 2 moves the clock on by 30 s, bit 3 opens a new
# connection first.
MATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server_match")
os.makedirs(MATCH, exist_ok=True)


def logon(user):
    return words(user, 0, 53, 0, 1025) + bytes(156)


def signup(user):
    return words(user, 53, 1025) + bytes(44)


def bid(points):
    return seat(10001, 0) + words(0, points) + bytes(16)


match_hand = (record(201220, 1, logon(10001)) + record(201231, 0, signup(10001)) +
              record(201161, 0, bytes(8)) + record(0, 2) + record(201221, 0, signup(10001)) +
              record(221070, 1, bid(3)) + record(221080, 1, throw([3])) + record(0, 4) +
              record(0, 4) + record(201232, 0, signup(10001)) + record(0, 4))
with open(os.path.join(MATCH, "hand"), "wb") as f:
    f.write(match_hand)
match_back = (record(201220, 1, logon(10001)) + record(0, 2) + record(221070, 1, bid(2)) +
              record(201220, 9, logon(10001)) + record(201300, 1, seat(10001, 0) + bytes(16)) +
              record(0, 4) + record(201220, 1, logon(10002)) + record(201232, 8, signup(10002)) +
              record(201231, 0, bytes(4)) + record(201220, 1, bytes(10)))
with open(os.path.join(MATCH, "back"), "wb") as f:
    f.write(match_back)
