#!/usr/bin/env python3
"""GM/T 0010 envelopes written by hand around OpenSSL's SM2 ciphertexts: an
independent writer for the parsers' tests.

  gm_envelope_peer.py enveloped CERT CIPHER CONTENT PARAM OUT
  gm_envelope_peer.py signed-enveloped SIGNER RECIPIENT CIPHER CONTENT SIGNATURE OUT
  gm_envelope_peer.py take-apart MESSAGE CIPHER-OUT CONTENT-OUT

CERT, SIGNER and RECIPIENT are certificate DER files, CIPHER the GM/T 0009
DER that `openssl pkeyutl -encrypt` writes, CONTENT, PARAM and SIGNATURE raw
bytes.  Writes the message DER to OUT and prints, one per line, the
recipient's serial content octets and the blob fields that the cipher holds
(x, y, hash, cipher), in hexadecimal.  take-apart reads an enveloped-data
message: it writes the first recipient's encrypted key (the GM/T 0009 DER)
and the encrypted content, and prints the serial's content octets, the
content algorithm's identifier and its parameter octets.
"""
import sys


def tlv(tag, content):
    n = len(content)
    if n < 0x80:
        head = bytes([n])
    else:
        octets = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([0x80 | len(octets)]) + octets
    return bytes([tag]) + head + content


def seq(*parts):
    return tlv(0x30, b"".join(parts))


def set_of(*parts):
    return tlv(0x31, b"".join(sorted(parts)))


def integer(value):
    return tlv(0x02, value.to_bytes(value.bit_length() // 8 + 1, "big"))


def oid(text):
    arcs = [int(a) for a in text.split(".")]
    body = bytes([40 * arcs[0] + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.insert(0, 0x80 | (arc & 0x7F))
            arc >>= 7
        body += bytes(chunk)
    return tlv(0x06, body)


def read(der, at=0):
    """(tag, content, whole item, next offset) of the item at offset at."""
    start, tag, n = at, der[at], der[at + 1]
    at += 2
    if n & 0x80:
        k = n & 0x7F
        n = int.from_bytes(der[at:at + k], "big")
        at += k
    return tag, der[at:at + n], der[start:at + n], at + n


def items(content):
    at, out = 0, []
    while at < len(content):
        tag, body, whole, at = read(content, at)
        out.append((tag, body, whole))
    return out


def oid_text(body):
    arcs, value = [], 0
    for b in body:
        value = value << 7 | (b & 0x7F)
        if not b & 0x80:
            arcs.append(value)
            value = 0
    first = min(arcs[0] // 40, 2)
    return ".".join(str(a) for a in [first, arcs[0] - 40 * first] + arcs[1:])


def take_apart(message):
    """The first recipient's serial and encrypted key, the content algorithm,
    its parameters and the encrypted content of an enveloped-data message."""
    _, body, _, _ = read(message)
    (_, type_, _), (_, explicit, _) = items(body)
    assert oid_text(type_) == "1.2.156.10197.6.1.4.2.3"
    version, recipients, encrypted = items(read(explicit)[1])
    info = items(recipients[1])[0][1]
    _, ias, _, key = items(info)
    serial = items(ias[1])[1][1]
    _, algorithm, content = items(encrypted[1])
    alg_oid, param = items(algorithm[1])
    assert content[0] == 0x80
    return serial, key[1], oid_text(alg_oid[1]), param[1], content[1]


def issuer_and_serial(cert):
    """IssuerAndSerialNumber of a certificate, and the serial's content octets."""
    _, body, _, _ = read(cert)
    _, tbs, _, _ = read(body)
    fields = items(tbs)
    if fields[0][0] == 0xA0:
        fields = fields[1:]
    serial, issuer = fields[0], fields[2]
    return seq(issuer[2], serial[2]), serial[1]


def cipher_fields(der):
    """x, y (32 bytes each), hash and cipher of a GM/T 0009 ciphertext."""
    _, body, _, _ = read(der)
    x, y, h, c = items(body)
    value = lambda item: item[1][-32:].rjust(32, b"\0")
    return [value(x), value(y), h[1], c[1]]


def recipient_info(cert, cipher):
    ias, serial = issuer_and_serial(cert)
    # The key encryption algorithm with explicit NULL parameters, as many
    # writers put it.
    info = seq(integer(1), ias, seq(oid("1.2.156.10197.1.301.3"), b"\x05\x00"), tlv(0x04, cipher))
    return info, serial


def main(argv):
    if argv[1] == "take-apart":
        serial, cipher, algorithm, param, content = take_apart(open(argv[2], "rb").read())
        open(argv[3], "wb").write(cipher)
        open(argv[4], "wb").write(content)
        print(serial.hex().upper())
        print(algorithm)
        print(param.hex().upper())
        return
    files = [open(name, "rb").read() for name in argv[2:-1]]
    if argv[1] == "enveloped":
        cert, cipher, content, param = files
        info, serial = recipient_info(cert, cipher)
        encrypted = seq(oid("1.2.156.10197.6.1.4.2.1"), seq(oid("1.2.156.10197.1.104"), tlv(0x04, param)),
                        tlv(0x80, content))
        message = seq(oid("1.2.156.10197.6.1.4.2.3"), tlv(0xA0, seq(integer(1), set_of(info), encrypted)))
    else:
        signer, recipient, cipher, content, signature = files
        info, serial = recipient_info(recipient, cipher)
        signer_ias, _ = issuer_and_serial(signer)
        signer_info = seq(integer(1), signer_ias, seq(oid("1.2.156.10197.1.401")),
                          seq(oid("1.2.156.10197.1.301.1")), tlv(0x04, signature))
        encrypted = seq(oid("1.2.156.10197.6.1.4.2.1"), seq(oid("1.2.156.10197.1.102")), tlv(0x80, content))
        # Another certificate before the signer's.
        certs = tlv(0xA0, recipient + signer)
        message = seq(oid("1.2.156.10197.6.1.4.2.4"),
                      tlv(0xA0, seq(integer(1), set_of(info), set_of(seq(oid("1.2.156.10197.1.401"))), encrypted,
                                    certs, set_of(signer_info))))
    open(argv[-1], "wb").write(message)
    for field in [serial] + cipher_fields(cipher):
        print(field.hex().upper())


if __name__ == "__main__":
    main(sys.argv)
