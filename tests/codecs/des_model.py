#!/usr/bin/env python3
"""A model of the seal cipher: DES as FIPS 46 prints it, with three switches
for the ways the seal cipher differs (bit order within bytes, order of the
S-box output bits, the swap before the final permutation), and two-key
triple DES (E K1, D K2, E K1) over whole 8-byte blocks.

usage: des_model.py [--standard] enc|dec KEYHEX DATAHEX   -> prints hex
       des_model.py --self-test
"""
import sys

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
      57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
# The final permutation is the inverse of IP.
FP = [0] * 64
for _out, _src in enumerate(IP):
    FP[_src - 1] = _out + 1
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
     16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3,
       60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37,
       29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
SBOX_ROWS = """
14 4 13 1 2 15 11 8 3 10 6 12 5 9 0 7 | 0 15 7 4 14 2 13 1 10 6 12 11 9 5 3 8 | 4 1 14 8 13 6 2 11 15 12 9 7 3 10 5 0 | 15 12 8 2 4 9 1 7 5 11 3 14 10 0 6 13
15 1 8 14 6 11 3 4 9 7 2 13 12 0 5 10 | 3 13 4 7 15 2 8 14 12 0 1 10 6 9 11 5 | 0 14 7 11 10 4 13 1 5 8 12 6 9 3 2 15 | 13 8 10 1 3 15 4 2 11 6 7 12 0 5 14 9
10 0 9 14 6 3 15 5 1 13 12 7 11 4 2 8 | 13 7 0 9 3 4 6 10 2 8 5 14 12 11 15 1 | 13 6 4 9 8 15 3 0 11 1 2 12 5 10 14 7 | 1 10 13 0 6 9 8 7 4 15 14 3 11 5 2 12
7 13 14 3 0 6 9 10 1 2 8 5 11 12 4 15 | 13 8 11 5 6 15 0 3 4 7 2 12 1 10 14 9 | 10 6 9 0 12 11 7 13 15 1 3 14 5 2 8 4 | 3 15 0 6 10 1 13 8 9 4 5 11 12 7 2 14
2 12 4 1 7 10 11 6 8 5 3 15 13 0 14 9 | 14 11 2 12 4 7 13 1 5 0 15 10 3 9 8 6 | 4 2 1 11 10 13 7 8 15 9 12 5 6 3 0 14 | 11 8 12 7 1 14 2 13 6 15 0 9 10 4 5 3
12 1 10 15 9 2 6 8 0 13 3 4 14 7 5 11 | 10 15 4 2 7 12 9 5 6 1 13 14 0 11 3 8 | 9 14 15 5 2 8 12 3 7 0 4 10 1 13 11 6 | 4 3 2 12 9 5 15 10 11 14 1 7 6 0 8 13
4 11 2 14 15 0 8 13 3 12 9 7 5 10 6 1 | 13 0 11 7 4 9 1 10 14 3 5 12 2 15 8 6 | 1 4 11 13 12 3 7 14 10 15 6 8 0 5 9 2 | 6 11 13 8 1 4 10 7 9 5 0 15 14 2 3 12
13 2 8 4 6 15 11 1 10 9 3 14 5 0 12 7 | 1 15 13 8 10 3 7 4 12 5 6 11 0 14 9 2 | 7 11 4 1 9 12 14 2 0 6 10 13 15 3 5 8 | 2 1 14 7 4 10 8 13 15 12 9 0 3 5 6 11
"""
SBOXES = [[[int(v) for v in row.split()] for row in line.split("|")]
          for line in SBOX_ROWS.strip().splitlines()]


class Variant:
    def __init__(self, standard):
        self.lsb_first_bytes = not standard   # bit order within each byte
        self.lsb_first_sbox = not standard    # order of the 4 S-box output bits
        self.swap_halves = standard           # R16 L16 (standard) or L16 R16 into FP


def to_bits(data, v):
    if v.lsb_first_bytes:
        return [(data[i // 8] >> (i % 8)) & 1 for i in range(8 * len(data))]
    return [(data[i // 8] >> (7 - i % 8)) & 1 for i in range(8 * len(data))]


def from_bits(bits, v):
    out = bytearray(len(bits) // 8)
    for i, b in enumerate(bits):
        shift = i % 8 if v.lsb_first_bytes else 7 - i % 8
        out[i // 8] |= b << shift
    return bytes(out)


def permute(bits, table):
    return [bits[p - 1] for p in table]


def schedule(key8, v):
    cd = permute(to_bits(key8, v), PC1)
    c, d = cd[:28], cd[28:]
    keys = []
    for s in SHIFTS:
        c, d = c[s:] + c[:s], d[s:] + d[:s]
        keys.append(permute(c + d, PC2))
    return keys


def f(r, k, v):
    x = [a ^ b for a, b in zip(permute(r, E), k)]
    out = []
    for g in range(8):
        b = x[6 * g:6 * g + 6]
        val = SBOXES[g][2 * b[0] + b[5]][8 * b[1] + 4 * b[2] + 2 * b[3] + b[4]]
        nibble = [(val >> (3 - j)) & 1 for j in range(4)]
        out += nibble[::-1] if v.lsb_first_sbox else nibble
    return permute(out, P)


def block(data8, keys, decrypt, v):
    bits = permute(to_bits(data8, v), IP)
    l, r = bits[:32], bits[32:]
    order = reversed(keys) if decrypt else keys
    if decrypt and not v.swap_halves:
        # Without the final swap the halves come back in the other order.
        for k in order:
            l, r = [a ^ b for a, b in zip(r, f(l, k, v))], l
        return from_bits(permute(l + r, FP), v)
    for k in order:
        l, r = r, [a ^ b for a, b in zip(l, f(r, k, v))]
    return from_bits(permute(r + l if v.swap_halves else l + r, FP), v)


def run(data, key, decrypt, v):
    key = bytes(key[:16])
    triple = len(key) > 8
    key = key + bytes(16 - len(key))
    k1, k2 = schedule(key[:8], v), schedule(key[8:], v)
    out = bytearray()
    for at in range(0, len(data) - len(data) % 8, 8):
        b = block(data[at:at + 8], k1, decrypt, v)
        if triple:
            b = block(b, k2, not decrypt, v)
            b = block(b, k1, decrypt, v)
        out += b
    return bytes(out)


def self_test():
    std = Variant(True)
    key = bytes.fromhex("133457799BBCDFF1")
    ct = run(bytes.fromhex("0123456789ABCDEF"), key, False, std)
    assert ct.hex() == "85e813540f0ab405", ct.hex()
    assert run(ct, key, True, std).hex() == "0123456789abcdef"
    print("ok")


def main(argv):
    if argv == ["--self-test"]:
        self_test()
        return 0
    standard = argv[:1] == ["--standard"]
    if standard:
        argv = argv[1:]
    mode, key_hex, data_hex = argv
    print(run(bytes.fromhex(data_hex), bytes.fromhex(key_hex), mode == "dec", Variant(standard)).hex())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
