// Sign, SignEx, VerifySign and VerifySignEx: raw PKCS #1 v1.5 signatures in
// the platform's byte order.
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "keysign.h"
#include "platform/cryptoapi/crypt_hash.h"
#include "platform/win32/win_error.h"
#include "rsa/algorithm_choice.h"
#include "rsa/envelope_steps.h"
#include "rsa/my_store.h"
#include "rsa/two_call.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kVerifyContainer[] = "MyKeyContainer";

// The data comes from the text, or from the file when one is named.
struct DataSource {
  std::string text;
  const std::string* file = nullptr;
};

int HashData(HCRYPTPROV prov, const Bytes& data, platform::ScopedCryptHash& hash) {
  if (!CryptCreateHash(prov, rsa::RsaHashAlgId(), 0, 0, hash.put())) return err::kCreateHash;
  if (!CryptHashData(hash.get(), data.data(), static_cast<DWORD>(data.size()), 0)) return err::kBadHash;
  return 0;
}

int RawSign(const char* sn, const DataSource& source, CertRecord* rec, Bytes& sig) {
  rsa::MyStoreSigner signer;
  if (int rc = rsa::FindMyStoreSigner(frame::Text(sn), rsa::Selector::kSerial, rec, signer)) return rc;
  platform::ScopedCryptProv prov;
  DWORD keySpec = 0;
  BOOL callerFree = FALSE;
  if (!CryptAcquireCertificatePrivateKey(signer.cert.get(), 0, nullptr, prov.put(), &keySpec, &callerFree)) {
    return err::kNoPrivateKeyCert;
  }
  Bytes data(source.text.begin(), source.text.end());
  if (source.file)
    if (int rc = frame::ReadWholeFile(*source.file, data)) return rc;
  platform::ScopedCryptHash hash;
  if (int rc = HashData(prov.get(), data, hash)) return rc;
  return rsa::CallTwice(
      [&](BYTE* out, DWORD* size) { return CryptSignHashA(hash.get(), keySpec, nullptr, 0, out, size); }, err::kSign,
      sig);
}

// The provider context of "MyKeyContainer", created when it is missing.
int OpenVerifyContainer(platform::ScopedCryptProv& prov) {
  if (CryptAcquireContextA(prov.put(), kVerifyContainer, nullptr, PROV_RSA_FULL, 0)) return 0;
  if (platform::GetLastError() != NTE_BAD_KEYSET) return err::kOpenCsp;
  return CryptAcquireContextA(prov.put(), kVerifyContainer, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET)
             ? 0
             : err::kCreateKeyContainer;
}

// sigFile: read when sigB64 is empty.
int RawVerify(const std::string& sigB64, const std::string* sigFile, const DataSource& source,
              const std::string& certB64) {
  platform::CertContextPtr cert;
  if (int rc = rsa::RecipientOf(certB64, cert)) return rc;
  platform::ScopedCryptProv prov;
  if (int rc = OpenVerifyContainer(prov)) return rc;
  platform::ScopedCryptKey key;
  if (!CryptImportPublicKeyInfo(prov.get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                &cert->pCertInfo->SubjectPublicKeyInfo, key.put())) {
    return err::kNoPublicKeyCert;
  }
  Bytes data(source.text.begin(), source.text.end());
  if (source.file)
    if (int rc = frame::ReadWholeFile(*source.file, data)) return rc;
  Bytes sigText(sigB64.begin(), sigB64.end());
  if (sigFile) {
    if (int rc = frame::ReadWholeFile(*sigFile, sigText, true)) return rc;
    sigText.pop_back();
  }
  platform::ScopedCryptHash hash;
  if (int rc = HashData(prov.get(), data, hash)) return rc;
  const Bytes sig = frame::FromBase64(sigText);
  if (!CryptVerifySignatureA(hash.get(), sig.data(), static_cast<DWORD>(sig.size()), key.get(), nullptr, 0)) {
    return err::kVerify;
  }
  return 0;
}

}  // namespace

extern "C" KEYSIGN_API void Sign(const char* sn, const char* data, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    Bytes sig;
    if (int rc = RawSign(sn, {frame::Text(data)}, rec, sig)) return frame::SetLastError(rc);
    out = frame::ToBase64(sig);
  });
}

extern "C" KEYSIGN_API void SignEx(const char* sn, const char* inFile, CertRecord* rec, const char* outFile,
                                   CString& out) {
  frame::GuardedExport([&] {
    const std::string input = frame::Text(inFile), output = frame::Text(outFile);
    Bytes sig;
    if (int rc = RawSign(sn, {"", &input}, rec, sig)) return frame::SetLastError(rc);
    frame::SetLastError(frame::WriteResultText(input, output, frame::ToBase64(sig), out));
  });
}

extern "C" KEYSIGN_API int VerifySign(const char* sigB64, const char* data, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    const int rc = RawVerify(frame::Text(sigB64), nullptr, {frame::Text(data)}, frame::Text(certB64));
    return rc ? frame::FailWith(rc) : 0;
  });
}

extern "C" KEYSIGN_API int VerifySignEx(const char* sigB64, const char* sigFile, const char* dataFile,
                                        const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    const std::string b64 = frame::Text(sigB64), file = frame::Text(sigFile), input = frame::Text(dataFile);
    if (b64.empty() == file.empty()) return frame::FailWith(err::kParam);
    const int rc = RawVerify(b64, b64.empty() ? &file : nullptr, {"", &input}, frame::Text(certB64));
    if (rc) return frame::FailWith(rc);
    frame::SetLastError(0);
    return 0;
  });
}
