// DetachSign, DetachSignEx, AttachSign and AttachSignEx.
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "keysign.h"
#include "rsa/message_params.h"
#include "rsa/my_store.h"
#include "rsa/two_call.h"

namespace {

using Bytes = std::vector<uint8_t>;

int SignMessage(PCCERT_CONTEXT signer, std::span<const uint8_t> data, bool detached, Bytes& message) {
  rsa::SignPara para(signer);
  const BYTE* pieces[] = {data.data()};
  DWORD lengths[] = {static_cast<DWORD>(data.size())};
  return rsa::CallTwice(
      [&](BYTE* out, DWORD* size) { return CryptSignMessage(para.get(), detached, 1, pieces, lengths, out, size); },
      err::kSign, message);
}

// The signed message of a text into out: 0 or the code.
int SignText(const char* dn, const char* data, CertRecord* rec, CString& out, bool detached) {
  rsa::MyStoreSigner signer;
  if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer)) return rc;
  Bytes message;
  if (int rc = SignMessage(signer.cert.get(), frame::BytesOf(frame::Text(data)), detached, message)) return rc;
  out = frame::ToBase64(message);
  return 0;
}

// The signed message of a file, to the output file or into out: the code to
// store (0 on success).
int SignFile(const char* dn, const char* inFile, CertRecord* rec, const char* outFile, CString& out, bool detached) {
  rsa::MyStoreSigner signer;
  if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer)) return rc;
  const std::string input = frame::Text(inFile), output = frame::Text(outFile);
  Bytes data, message;
  if (int rc = frame::ReadWholeFile(input, data, false, rsa::kMaxContentFile)) return rc;
  if (int rc = SignMessage(signer.cert.get(), data, detached, message)) return rc;
  return frame::WriteResultText(input, output, frame::ToBase64(message), out);
}

}  // namespace

extern "C" KEYSIGN_API void DetachSign(const char* dn, const char* data, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    if (int rc = SignText(dn, data, rec, out, true)) frame::StoreCode(rc);
  });
}

extern "C" KEYSIGN_API void DetachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile,
                                         CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignFile(dn, inFile, rec, outFile, out, true)); });
}

extern "C" KEYSIGN_API void AttachSign(const char* dn, const char* data, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    if (int rc = SignText(dn, data, rec, out, false)) frame::StoreCode(rc);
  });
}

extern "C" KEYSIGN_API void AttachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile,
                                         CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignFile(dn, inFile, rec, outFile, out, false)); });
}
