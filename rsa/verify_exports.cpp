// VerifyDetachedSign, VerifyDetachedSignEx, VerifyAttachedSign,
// VerifyAttachedSignEx and GetAttachedSignSource.
#include <cstring>

#include "certs/signer_record.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "keysign.h"
#include "rsa/attached_content.h"
#include "rsa/message_params.h"
#include "rsa/two_call.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The detached check, then the signer record: 0 or err::kVerify.
int VerifyDetached(std::span<const uint8_t> sigText, std::span<const uint8_t> data, CertRecord* signer) {
  const Bytes sig = frame::FromBase64(sigText);
  CRYPT_VERIFY_MESSAGE_PARA para = rsa::VerifyPara();
  const BYTE* pieces[] = {data.data()};
  DWORD lengths[] = {static_cast<DWORD>(data.size())};
  PCCERT_CONTEXT cert = nullptr;
  const BOOL ok = CryptVerifyDetachedMessageSignature(&para, 0, sig.data(), static_cast<DWORD>(sig.size()), 1, pieces,
                                                      lengths, &cert);
  platform::CertContextPtr owned(cert);
  if (!ok || !cert) return err::kVerify;
  FillSignerRecord(cert, signer);
  return 0;
}

// The attached check with its content, then the signer record: 0,
// err::kBufferLength, err::kNoMemory or err::kVerify.
int VerifyAttached(std::span<const uint8_t> sigText, CertRecord* signer, Bytes& content) {
  const Bytes sig = frame::FromBase64(sigText);
  CRYPT_VERIFY_MESSAGE_PARA para = rsa::VerifyPara();
  DWORD size = 0;
  if (!CryptVerifyMessageSignature(&para, 0, sig.data(), static_cast<DWORD>(sig.size()), nullptr, &size, nullptr) ||
      size == 0) {
    return err::kBufferLength;
  }
  try {
    content.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return err::kNoMemory;
  }
  PCCERT_CONTEXT cert = nullptr;
  const BOOL ok = CryptVerifyMessageSignature(&para, 0, sig.data(), static_cast<DWORD>(sig.size()), content.data(),
                                              &size, &cert);
  platform::CertContextPtr owned(cert);
  if (!ok || !cert) return err::kVerify;
  content.resize(size);
  FillSignerRecord(cert, signer);
  return 0;
}

// Exactly one of the signature text and the signature file.
int SignatureText(const std::string& sigB64, const std::string& sigFile, Bytes& text) {
  if (sigB64.empty() == sigFile.empty()) return err::kParam;
  if (sigFile.empty()) {
    text.assign(sigB64.begin(), sigB64.end());
    return 0;
  }
  int rc = frame::ReadWholeFile(sigFile, text, true, rsa::kMaxMessageTextFile);
  if (rc == 0) text.pop_back();
  return rc;
}

}  // namespace

extern "C" KEYSIGN_API int VerifyDetachedSign(const char* sigB64, const char* data, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    if (!signer) return frame::FailWith(err::kParam);
    const std::string text = frame::Text(data);
    if (int rc = VerifyDetached(frame::BytesOf(frame::Text(sigB64)), frame::BytesOf(text), signer)) {
      return frame::FailWith(rc);
    }
    return 0;
  });
}

extern "C" KEYSIGN_API int VerifyDetachedSignEx(const char* sigB64, const char* sigFile, const char* dataFile,
                                                CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    const std::string b64 = frame::Text(sigB64), file = frame::Text(sigFile);
    if (!signer || b64.empty() == file.empty()) return frame::FailWith(err::kParam);
    Bytes data, sig;
    if (int rc = frame::ReadWholeFile(frame::Text(dataFile), data)) return frame::FailWith(rc);
    if (int rc = SignatureText(b64, file, sig)) return frame::FailWith(rc);
    if (int rc = VerifyDetached(sig, data, signer)) return frame::FailWith(rc);
    frame::SetLastError(0);
    return 0;
  });
}

extern "C" KEYSIGN_API int VerifyAttachedSign(const char* sigB64, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    g_attachedSignContent.Empty();
    if (!signer) return frame::FailWith(err::kParam);
    Bytes content;
    if (int rc = VerifyAttached(frame::BytesOf(frame::Text(sigB64)), signer, content)) return frame::FailWith(rc);
    content.push_back(0);
    g_attachedSignContent = reinterpret_cast<const char*>(content.data());
    return 0;
  });
}

extern "C" KEYSIGN_API int VerifyAttachedSignEx(const char* sigFile, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    if (!signer) return frame::FailWith(err::kParam);
    Bytes sig, content;
    if (int rc = SignatureText("", frame::Text(sigFile), sig)) {
      return frame::FailWith(rc == err::kParam ? err::kOpenFile : rc);
    }
    if (int rc = VerifyAttached(sig, signer, content)) return frame::FailWith(rc);
    frame::SetLastError(0);
    return 0;
  });
}

extern "C" KEYSIGN_API void GetAttachedSignSource(CString& out) {
  frame::GuardedExport([&] { out = g_attachedSignContent; });
}
