/*
 * Splits a DER certificate into its fields by reading the elements in their fixed order, with one
 * cursor for each nesting level. A missing or misplaced required element, or data left over at a
 * level that is checked for its end, gives nullopt and never a partly filled result. Only the
 * structure is checked, not the signature or the dates.
 */
#include "platform/openssl/cert_walk.h"

namespace platform {
namespace {

using namespace der_tag;

bool IsTime(const DerTlv& tlv) { return tlv.tag == kUtcTime || tlv.tag == kGeneralizedTime; }

std::optional<DerTlv> NextSequence(DerCursor& cursor) { return cursor.NextIf(kSequence); }

}  // namespace

std::optional<CertificateFields> WalkCertificate(std::span<const BYTE> der) {
  auto cert = ReadTlv(der);
  if (!cert || cert->tag != kSequence) return std::nullopt;
  DerCursor outer(cert->content);
  auto tbs = NextSequence(outer);
  auto signatureAlgorithm = NextSequence(outer);
  auto signatureValue = outer.NextIf(kBitString);
  // The outer sequence holds exactly these three; the last two must be present but are not stored.
  if (!tbs || !signatureAlgorithm || !signatureValue || !outer.AtEnd()) return std::nullopt;

  CertificateFields f;
  f.certificate = cert->whole;
  f.tbs = *tbs;
  DerCursor in(tbs->content);
  // Optional, so it stays empty when absent and is left out of the check below.
  f.version = in.NextIf(0xA0);
  auto serial = in.NextIf(kInteger);
  auto signature = NextSequence(in);
  auto issuer = NextSequence(in);
  auto validity = NextSequence(in);
  auto subject = NextSequence(in);
  auto spki = NextSequence(in);
  if (!serial || !signature || !issuer || !validity || !subject || !spki) return std::nullopt;
  f.serial = *serial;
  f.signature = *signature;
  f.issuer = *issuer;
  f.validity = *validity;
  f.subject = *subject;
  f.subjectPublicKeyInfo = *spki;

  DerCursor key(spki->content);
  auto keyAlgorithm = NextSequence(key);
  auto publicKey = key.NextIf(kBitString);
  if (!keyAlgorithm || !publicKey || !key.AtEnd()) return std::nullopt;
  f.keyAlgorithm = *keyAlgorithm;
  f.publicKey = *publicKey;

  DerCursor times(validity->content);
  auto notBefore = times.Next();
  auto notAfter = times.Next();
  // Exactly two times, each in either form, so the two may differ in type.
  if (!notBefore || !notAfter || !IsTime(*notBefore) || !IsTime(*notAfter) || !times.AtEnd()) return std::nullopt;
  f.notBefore = *notBefore;
  f.notAfter = *notAfter;

  // These three may each be absent but must keep this order; an element out of place is left over
  // and fails the AtEnd() test.
  f.issuerUniqueId = in.NextIf(0x81);
  f.subjectUniqueId = in.NextIf(0x82);
  f.extensions = in.NextIf(0xA3);
  if (!in.AtEnd()) return std::nullopt;
  return f;
}

}  // namespace platform
