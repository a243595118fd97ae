// DetachSign, DetachSignEx, AttachSign and AttachSignEx.
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "keysign.h"
#include "frame/export_args.h"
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

void SignText(const char* dn, const char* data, CertRecord* rec, CString& out, bool detached) {
  rsa::MyStoreSigner signer;
  if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer)) return frame::SetLastError(rc);
  Bytes message;
  if (int rc = SignMessage(signer.cert.get(), frame::BytesOf(frame::Text(data)), detached, message)) return frame::SetLastError(rc);
  out = frame::ToBase64(message);
}

void SignFile(const char* dn, const char* inFile, CertRecord* rec, const char* outFile, CString& out, bool detached) {
  rsa::MyStoreSigner signer;
  if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer)) return frame::SetLastError(rc);
  const std::string input = frame::Text(inFile), output = frame::Text(outFile);
  Bytes data, message;
  if (int rc = frame::ReadWholeFile(input, data)) return frame::SetLastError(rc);
  if (int rc = SignMessage(signer.cert.get(), data, detached, message)) return frame::SetLastError(rc);
  if (frame::SameFile(input, output)) return frame::SetLastError(err::kOpenFile);
  if (int rc = frame::WriteResultText(output, frame::ToBase64(message), out)) return frame::SetLastError(rc);
  frame::SetLastError(0);
}

}  // namespace

extern "C" KEYSIGN_API void DetachSign(const char* dn, const char* data, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] { SignText(dn, data, rec, out, true); });
}

extern "C" KEYSIGN_API void DetachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile,
                                         CString& out) {
  frame::GuardedExport([&] { SignFile(dn, inFile, rec, outFile, out, true); });
}

extern "C" KEYSIGN_API void AttachSign(const char* dn, const char* data, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] { SignText(dn, data, rec, out, false); });
}

extern "C" KEYSIGN_API void AttachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile,
                                         CString& out) {
  frame::GuardedExport([&] { SignFile(dn, inFile, rec, outFile, out, false); });
}
