#include "support/cert_maker.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

#include "platform/openssl/ossl_ptr.h"
#include "platform/os/codepage.h"

namespace testsupport {
namespace {

using platform::Asn1ObjPtr;
using platform::Asn1OctetPtr;
using platform::BioPtr;
using platform::MdCtxPtr;
using platform::PkeyPtr;
using platform::X509ExtPtr;
using platform::X509NamePtr;
using platform::X509Ptr;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("cert_maker: ") + what);
}

PkeyPtr NewKey(KeyKind kind) {
  EVP_PKEY* key = nullptr;
  switch (kind) {
    case KeyKind::Sm2:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
      break;
    case KeyKind::Rsa2048:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048});
      break;
    case KeyKind::Rsa4096:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{4096});
      break;
  }
  Check(key != nullptr, "key generation");
  return PkeyPtr(key);
}

std::string KeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "key PEM");
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

PkeyPtr ReadKey(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  Check(key != nullptr, "signer key");
  return PkeyPtr(key);
}

std::string ValueBytes(const NameAttr& a) {
  if (a.kind != StringKind::Bmp) return a.value;
  auto wide = platform::ConvertText(a.value, "UTF-8", "UTF-16BE");
  Check(wide.has_value(), "BMP value");
  return *wide;
}

int Asn1Type(StringKind kind) {
  switch (kind) {
    case StringKind::Utf8:
      return V_ASN1_UTF8STRING;
    case StringKind::Bmp:
      return V_ASN1_BMPSTRING;
    case StringKind::Printable:
      return V_ASN1_PRINTABLESTRING;
    case StringKind::Ia5:
      return V_ASN1_IA5STRING;
  }
  return V_ASN1_UTF8STRING;
}

X509NamePtr MakeName(const std::vector<NameAttr>& attrs) {
  X509NamePtr name(X509_NAME_new());
  Check(name != nullptr, "name");
  for (const NameAttr& a : attrs) {
    Asn1ObjPtr obj(OBJ_txt2obj(a.field.c_str(), 0));
    Check(obj != nullptr, "attribute OID");
    const std::string bytes = ValueBytes(a);
    Check(X509_NAME_add_entry_by_OBJ(name.get(), obj.get(), Asn1Type(a.kind),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()), -1, a.joinPrevious ? -1 : 0) == 1,
          "name entry");
  }
  return name;
}

void SetTime(ASN1_TIME* t, const std::string& text) { Check(ASN1_TIME_set_string(t, text.c_str()) == 1, "time"); }

void Sign(X509* x, EVP_PKEY* key) {
  if (EVP_PKEY_is_a(key, "SM2")) {
    MdCtxPtr md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    Check(md && EVP_DigestSignInit(md.get(), &pctx, EVP_sm3(), nullptr, key) == 1, "SM2 sign init");
    static const char kId[] = "1234567812345678";
    Check(EVP_PKEY_CTX_set1_id(pctx, kId, sizeof kId - 1) == 1, "SM2 id");
    Check(X509_sign_ctx(x, md.get()) > 0, "SM2 sign");
  } else {
    Check(X509_sign(x, key, EVP_sha256()) > 0, "RSA sign");
  }
}

std::vector<uint8_t> Der(X509* x) {
  int n = i2d_X509(x, nullptr);
  Check(n > 0, "certificate DER");
  std::vector<uint8_t> out(static_cast<size_t>(n));
  unsigned char* p = out.data();
  i2d_X509(x, &p);
  return out;
}

}  // namespace

MadeCert MakeCert(const CertSpec& spec, const MadeCert* signer, const std::string& keyPem) {
  PkeyPtr key = keyPem.empty() ? NewKey(spec.key) : ReadKey(keyPem);
  X509Ptr x(X509_new());
  Check(x != nullptr, "X509_new");
  Check(X509_set_version(x.get(), spec.version) == 1, "version");

  ASN1_INTEGER* serial = X509_get_serialNumber(x.get());
  Check(ASN1_STRING_set(serial, spec.serial.data(), static_cast<int>(spec.serial.size())) == 1, "serial");

  X509NamePtr subject = MakeName(spec.subject);
  Check(X509_set_subject_name(x.get(), subject.get()) == 1, "subject");
  PkeyPtr signerKey;
  if (signer) {
    const unsigned char* p = signer->der.data();
    X509Ptr issuerCert(d2i_X509(nullptr, &p, static_cast<long>(signer->der.size())));
    Check(issuerCert != nullptr, "signer certificate");
    Check(X509_set_issuer_name(x.get(), X509_get_subject_name(issuerCert.get())) == 1, "issuer");
    signerKey = ReadKey(signer->keyPem);
  } else {
    X509NamePtr issuer = MakeName(spec.issuer.empty() ? spec.subject : spec.issuer);
    Check(X509_set_issuer_name(x.get(), issuer.get()) == 1, "issuer");
  }
  SetTime(X509_getm_notBefore(x.get()), spec.notBefore);
  SetTime(X509_getm_notAfter(x.get()), spec.notAfter);
  Check(X509_set_pubkey(x.get(), key.get()) == 1, "public key");

  for (const CertExtension& e : spec.extensions) {
    Asn1ObjPtr obj(OBJ_txt2obj(e.oid.c_str(), 1));
    Asn1OctetPtr value(ASN1_OCTET_STRING_new());
    Check(obj && value && ASN1_OCTET_STRING_set(value.get(), e.value.data(), static_cast<int>(e.value.size())),
          "extension value");
    X509ExtPtr ext(X509_EXTENSION_create_by_OBJ(nullptr, obj.get(), e.critical ? 1 : 0, value.get()));
    Check(ext && X509_add_ext(x.get(), ext.get(), -1) == 1, "extension");
  }
  Sign(x.get(), signerKey ? signerKey.get() : key.get());
  return MadeCert{Der(x.get()), KeyPem(key.get())};
}

std::vector<uint8_t> KeyUsageValue(uint8_t firstByte) {
  int unused = 0;
  while (unused < 7 && !(firstByte & (1 << unused))) ++unused;
  if (firstByte == 0) unused = 0;
  return {0x03, 0x02, static_cast<uint8_t>(unused), firstByte};
}

std::vector<uint8_t> Utf8StringValue(const std::string& text) {
  std::vector<uint8_t> out{0x0C};
  const size_t n = text.size();
  if (n >= 0x100) {
    Check(n < 0x10000, "UTF8String length");
    out.push_back(0x82);
    out.push_back(static_cast<uint8_t>(n >> 8));
  } else if (n >= 0x80) {
    out.push_back(0x81);
  }
  out.push_back(static_cast<uint8_t>(n & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::string Base64Of(const std::vector<uint8_t>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string MadeCert::Base64() const { return Base64Of(der); }

std::string MadeCert::Pem() const {
  std::string b64 = Base64();
  std::string out = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < b64.size(); i += 64) out += b64.substr(i, 64) + "\n";
  return out + "-----END CERTIFICATE-----\n";
}

}  // namespace testsupport
