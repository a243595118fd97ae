/*
 * Assembles the certificate from raw parts without checking them, so odd serials, names or keys go
 * in exactly as given. The signature covers the same tbs bytes that are then embedded.
 */
#include "support/hand_cert.h"

#include <openssl/x509.h>

#include "codecs/gm_oids.h"
#include "sm2/gm/gm_asn1.h"
#include "support/der_build.h"

namespace testsupport {

Bytes HandBuiltCert(const Sm2TestKey& key, const Bytes& serialContent, const Bytes& name) {
  return HandBuiltCert(key, serialContent, name, gm::EncodeDer(key.Key(), i2d_PUBKEY));
}

Bytes HandBuiltCert(const Sm2TestKey& key, const Bytes& serialContent, const Bytes& name, const Bytes& spki) {
  const Bytes sm2WithSm3 = Seq({OidDer(gm::kOidSm2WithSm3)});
  const Bytes comment = Seq({OidDer("2.16.840.1.113730.1.13"), Tlv(0x04, Tlv(0x16, BytesOf("hand built")))});
  const Bytes tbs = Seq({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, serialContent), sm2WithSm3, name,
                         Seq({Tlv(0x17, BytesOf("230507160509Z")), Tlv(0x17, BytesOf("331231160000Z"))}), name, spki,
                         Tlv(0xA3, Seq({comment}))});
  // A BIT STRING's content starts with its count of unused bits, here none.
  Bytes signature{0x00};
  const Bytes sig = key.SignDer(tbs);
  signature.insert(signature.end(), sig.begin(), sig.end());
  return Seq({tbs, sm2WithSm3, Tlv(0x03, signature)});
}

}  // namespace testsupport
