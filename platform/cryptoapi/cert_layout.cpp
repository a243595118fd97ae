/*
 * Turns the certificate, name and bit string models into CryptoAPI structures, with all output
 * going through one FlatWriter. Each LayOut asks the writer for its top structure first, then for
 * the nested arrays, texts and blobs, and stores the finished top structure last, when the
 * pointers it needs are known. The small helpers pair a byte count with the pointer the writer
 * returns.
 */
#include "platform/cryptoapi/cert_layout.h"

namespace platform::detail {
namespace {

CRYPTOAPI_BLOB Blob(FlatWriter& w, const Bytes& bytes) {
  return CRYPTOAPI_BLOB{static_cast<DWORD>(bytes.size()), w.Bytes(bytes)};
}

CRYPT_BIT_BLOB BitBlob(FlatWriter& w, const BitsModel& bits) {
  // The size counts whole bytes and the unused bits are given apart: a 9-bit string is 2 bytes
  // with 7 unused bits.
  return CRYPT_BIT_BLOB{static_cast<DWORD>(bits.bytes.size()), w.Bytes(bits.bytes), bits.unusedBits};
}

CRYPT_ALGORITHM_IDENTIFIER Algorithm(FlatWriter& w, const AlgorithmModel& alg) {
  return CRYPT_ALGORITHM_IDENTIFIER{w.Text(alg.oid), Blob(w, alg.parameters)};
}

}  // namespace

CERT_INFO* LayOut(FlatWriter& w, const CertInfoModel& m) {
  CERT_INFO* top = w.Array<CERT_INFO>(1);
  // Fields gather in this local and reach the output only through Set; nothing here writes through
  // top directly.
  CERT_INFO info{};
  info.dwVersion = m.version;
  info.SerialNumber = Blob(w, m.serial);
  info.SignatureAlgorithm = Algorithm(w, m.signatureAlgorithm);
  info.Issuer = Blob(w, m.issuer);
  info.NotBefore = m.notBefore;
  info.NotAfter = m.notAfter;
  info.Subject = Blob(w, m.subject);
  // Braced initializers are evaluated left to right, so the algorithm's pieces are requested from
  // the writer before the key bits.
  info.SubjectPublicKeyInfo = CERT_PUBLIC_KEY_INFO{Algorithm(w, m.keyAlgorithm), BitBlob(w, m.publicKey)};
  info.IssuerUniqueId = BitBlob(w, m.issuerUniqueId);
  info.SubjectUniqueId = BitBlob(w, m.subjectUniqueId);
  info.cExtension = static_cast<DWORD>(m.extensions.size());
  info.rgExtension = w.Array<CERT_EXTENSION>(m.extensions.size());
  for (size_t i = 0; i < m.extensions.size(); ++i) {
    const ExtensionModel& e = m.extensions[i];
    w.Set(info.rgExtension, i, CERT_EXTENSION{w.Text(e.oid), e.critical ? TRUE : FALSE, Blob(w, e.value)});
  }
  w.Set(top, 0, info);
  return top;
}

CERT_NAME_INFO* LayOut(FlatWriter& w, const NameModel& name) {
  CERT_NAME_INFO* top = w.Array<CERT_NAME_INFO>(1);
  CERT_RDN* rdns = w.Array<CERT_RDN>(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const RdnModel& rdn = name[i];
    // Each RDN gets an attribute array of its own. A name of two RDNs with one attribute each
    // gives an outer count of 2 and two arrays of one.
    CERT_RDN_ATTR* attrs = w.Array<CERT_RDN_ATTR>(rdn.size());
    for (size_t j = 0; j < rdn.size(); ++j) {
      w.Set(attrs, j, CERT_RDN_ATTR{w.Text(rdn[j].oid), rdn[j].valueType, Blob(w, rdn[j].value)});
    }
    w.Set(rdns, i, CERT_RDN{static_cast<DWORD>(rdn.size()), attrs});
  }
  w.Set(top, 0, CERT_NAME_INFO{static_cast<DWORD>(name.size()), rdns});
  return top;
}

CRYPT_BIT_BLOB* LayOut(FlatWriter& w, const BitsModel& bits) {
  CRYPT_BIT_BLOB* top = w.Array<CRYPT_BIT_BLOB>(1);
  w.Set(top, 0, BitBlob(w, bits));
  return top;
}

}  // namespace platform::detail
