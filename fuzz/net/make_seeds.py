#!/usr/bin/env python3
"""Writes the seed inputs of the net fuzz targets: reassembled messages and frame streams with
plain, zlib (sync-flushed, unfinished) and AES layers. Needs the openssl command for AES."""
import os
import struct
import subprocess
import zlib

KEY = bytes.fromhex("5e0c9a2b7d41f386a9c0e25b8d7f1a43")
HERE = os.path.dirname(os.path.abspath(__file__))


def words(*ws):
    return struct.pack("<%dI" % len(ws), *ws)


def aes(data):
    return subprocess.run(["openssl", "enc", "-aes-128-ecb", "-K", KEY.hex(), "-nopad"],
                          input=data, stdout=subprocess.PIPE, check=True).stdout


def body(msg_id, data):
    return words(0, msg_id, 0, 0, 0, 0, len(data)) + data


def zlib_layer(b, zip_on):
    if not zip_on:
        return words(0, len(b), 0, 0, len(b)) + b
    c = zlib.compressobj(-1)
    packed = c.compress(b) + c.flush(zlib.Z_SYNC_FLUSH)
    return words(0x400, len(b), 0, 0, len(packed)) + packed


def aes_layer(b, aes_on):
    if not aes_on:
        return words(0, len(b), 0, 0, len(b)) + b
    padded = b + bytes(16 - len(b) % 16)
    return words(0x100, len(b), 0, 0, len(padded)) + aes(padded)


def chunks(wire, max_chunk=4000):
    out = b""
    for i in range(0, len(wire), max_chunk):
        piece = wire[i:i + max_chunk]
        out += words(len(piece)) + piece
    return out


def frames(wire, msg_id, kind=1, max_chunk=4000, serial=1):
    pieces = [wire[i:i + max_chunk] for i in range(0, len(wire), max_chunk)]
    out = b""
    for index, piece in enumerate(pieces, 1):
        last = 1 if index == len(pieces) else 0
        header = words(kind, serial, 0, 0, 0, 0, msg_id, index, last, 0, 0, 0, 0)
        frame = words(len(piece) + 56) + header + words(len(piece)) + piece
        crc = zlib.crc32(frame)
        frame = frame[:12] + words(1, crc) + frame[20:]
        out += frame
        serial += 1
    return out


def write(folder, name, data):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    route = words(3, 1, 0, 0, 0, 0)
    cases = {
        "plain": (False, False, b""),
        "aes": (True, False, b"\x01\x02\x03\x04"),
        "zlib": (False, True, b"landlord " * 40),
        "aes_zlib": (True, True, bytes(range(256)) * 20),
    }
    for name, (aes_on, zip_on, data) in cases.items():
        wire = aes_layer(zlib_layer(body(221170, data), zip_on), aes_on)
        write("nbx_decode_message", name, route + chunks(wire, 1000))
    hall = aes(bytes(range(64)))
    write("nbx_decode_message", "hall_record", hall)

    push = aes_layer(zlib_layer(body(211080, b"push" * 300), False), True)
    reply = aes_layer(zlib_layer(body(201001, b"ok"), False), True)
    stream = frames(push, 1, max_chunk=500) + frames(reply, 7, kind=2, serial=4)
    write("nbx_frame_reader", "push_and_reply", bytes([61]) + words(7) + stream)
    write("nbx_frame_reader", "byte_reads", bytes([1]) + words(0) + frames(reply, 1))
    zipped = aes_layer(zlib_layer(body(5, b"z" * 3000), True), False)
    write("nbx_frame_reader", "zlib_push", bytes([255]) + words(0) + frames(zipped, 2, max_chunk=64))


if __name__ == "__main__":
    main()
