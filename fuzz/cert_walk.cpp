// Any bytes as a certificate for the reader by walk, which reads what
// OpenSSL refuses: what it reads lies within the input, and where OpenSSL
// reads the certificate too, both give the same fields (version, serial,
// algorithms, names, times, key, unique ids, extensions).  The walk's names
// read again by the name walker without crashing.
#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/openssl/ossl_ptr.h"
#include "platform/openssl/x509_reader.h"
#include "platform/openssl/x509_walk_reader.h"

namespace {

using namespace platform::detail;

bool SameBits(const BitsModel& a, const BitsModel& b) { return a.bytes == b.bytes && a.unusedBits == b.unusedBits; }

bool SameAlgorithm(const AlgorithmModel& a, const AlgorithmModel& b) {
  return a.oid == b.oid && a.parameters == b.parameters;
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameInfo(const CertInfoModel& a, const CertInfoModel& b) {
  if (a.extensions.size() != b.extensions.size()) return false;
  for (size_t i = 0; i < a.extensions.size(); ++i) {
    const ExtensionModel &x = a.extensions[i], &y = b.extensions[i];
    if (x.oid != y.oid || x.critical != y.critical || x.value != y.value) return false;
  }
  return a.version == b.version && a.serial == b.serial && SameAlgorithm(a.signatureAlgorithm, b.signatureAlgorithm) &&
         a.issuer == b.issuer && a.subject == b.subject && SameTime(a.notBefore, b.notBefore) &&
         SameTime(a.notAfter, b.notAfter) && SameAlgorithm(a.keyAlgorithm, b.keyAlgorithm) &&
         SameBits(a.publicKey, b.publicKey) && SameBits(a.issuerUniqueId, b.issuerUniqueId) &&
         SameBits(a.subjectUniqueId, b.subjectUniqueId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  const std::vector<BYTE> der(data, data + size);
  auto walked = ReadCertificateByWalk(der);
  if (!walked) return 0;
  if (walked->encoded.size() > size || std::memcmp(walked->encoded.data(), der.data(), walked->encoded.size()) != 0 ||
      walked->info.serial.size() > size) {
    std::abort();
  }
  ReadNameByWalk(walked->info.issuer);
  ReadNameByWalk(walked->info.subject);

  const unsigned char* p = der.data();
  platform::X509Ptr peer(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!peer) return 0;
  auto read = ReadCertificate(der.data(), der.size());
  if (!read || !SameInfo(read->info, walked->info)) std::abort();
  return 0;
}
