#!/usr/bin/env python3
"""SM3 over Z || M on python's hashlib, with the default user ID.

usage: sm3_z_peer.py XHEX YHEX MESSAGEHEX  -> the digest in hex
"""
import hashlib
import sys

A = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC"
B = "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93"
GX = "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7"
GY = "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0"
IDENT = b"1234567812345678"

x, y, message = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])
z = hashlib.new("sm3", (len(IDENT) * 8).to_bytes(2, "big") + IDENT + bytes.fromhex(A + B + GX + GY + x + y)).digest()
print(hashlib.new("sm3", z + message).hexdigest())
