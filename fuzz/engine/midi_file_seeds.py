#!/usr/bin/env python3
"""Writes the seed files of the MIDI file fuzz target: small Standard MIDI Files of format 0 and
1 with running status, tempo changes, SysEx, meta events, empty tracks and the volume
controller."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "midi_file")


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def track(*events):
    body = b"".join(vlq(d) + bytes(e) for d, e in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, *tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


END = [0xFF, 0x2F, 0x00]
SEEDS = {
    "format0_running": smf(0, 96, track((0, [0xC0, 5]), (0, [0x90, 60, 100]), (96, [62, 90]),
                                        (96, [0x80, 60, 0]), (0, [62, 0]), (0, END))),
    "format1_tempo": smf(1, 480, track((0, [0xFF, 0x51, 3, 0x07, 0xA1, 0x20]),
                                       (480, [0xFF, 0x51, 3, 0x03, 0xD0, 0x90]), (0, END)),
                         track((0, [0x91, 64, 80]), (480, [0x81, 64, 0]), (480, END))),
    "sysex_meta": smf(0, 96, track((0, [0xF0, 3, 0x7E, 0x7F, 0xF7]),
                                   (10, [0xFF, 0x01, 4]  + list(b"text")),
                                   (10, [0xB3, 7, 127]), (10, [0xF7, 1, 0]), (0, END))),
    "empty_tracks": smf(1, 96, b"MTrk\0\0\0\0", track((0, END)), b"MTrk\0\0\0\0"),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name + ".mid"), "wb") as f:
        f.write(data)
