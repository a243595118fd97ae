#!/usr/bin/env python3
"""An independent reader and writer of stored seal containers, on python's
gzip and hashlib and the model of the seal cipher (tests/codecs/des_model.py).

usage: seal_peer.py read KEYHEX FILE           -> the plain body in hex
       seal_peer.py write KEYHEX BODYHEX FILE  -> writes a container
"""
import gzip
import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "codecs"))
import des_model  # noqa: E402

SEAL = des_model.Variant(False)


def transform(data, key, decrypt):
    whole = len(data) - len(data) % 8
    return des_model.run(data[:whole], key, decrypt, SEAL) + data[whole:]


def read(key, stored):
    assert stored[:4] == b"LAES", "magic"
    total, = struct.unpack_from("<I", stored, 4)
    assert total == len(stored), "total length"
    assert hashlib.md5(stored[24:]).digest() == stored[8:24], "digest"
    version, = struct.unpack_from("<H", stored, 24)
    assert version == 6, "version"
    assert 1 <= stored[28] <= 127, "random byte"
    plain_length, = struct.unpack_from("<I", stored, 40)
    member = transform(stored[44:], key, False)  # the reader enciphers
    body = gzip.decompress(member)
    assert len(body) == plain_length, "plain length"
    return body


def write(key, body):
    member = gzip.compress(body, compresslevel=9)  # python's own header: a time, XFL 2, OS 255
    head = bytearray(44)
    head[0:4] = b"LAES"
    struct.pack_into("<HHB", head, 24, 6, 0, 99)  # version, reserved, random byte
    struct.pack_into("<I", head, 32, 8000)         # date code
    struct.pack_into("<I", head, 40, len(body))
    stored = bytes(head) + transform(member, key, True)  # the writer deciphers
    stored = stored[:4] + struct.pack("<I", len(stored)) + stored[8:]
    return stored[:8] + hashlib.md5(stored[24:]).digest() + stored[24:]


def main(argv):
    if argv[0] == "read":
        with open(argv[2], "rb") as f:
            print(read(bytes.fromhex(argv[1]), f.read()).hex())
    else:
        with open(argv[3], "wb") as f:
            f.write(write(bytes.fromhex(argv[1]), bytes.fromhex(argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
