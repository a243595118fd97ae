/*
 * Runs the steps of the demo through the library's exported calls, confirms most results with
 * separate programs such as openssl, file and python3, and prints one report per step. Each step
 * returns true only when its own checks hold, and leaves its files under home. Order matters in
 * two places: DemoEnvelope needs the encryption certificate already in demo-ca, and
 * DemoCertAndSealList compares seal pictures with the PNG that DemoRoundSeal draws. Steps that use
 * a key receive the PIN or the sign request from the caller.
 */
#include "tools/keysign/demo_steps.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/gm_oids.h"
#include "codecs/json.h"
#include "frame/export_args.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/demo_ca.h"
#include "tools/keysign/demo_seal_picture.h"
#include "tools/keysign/peer_tool.h"
#include "tools/keysign/pin_answer.h"
#include "tools/keysign/token_client.h"

namespace cli {
namespace {

constexpr char kEnvelopeText[] = "keysign demo: a text for the demo user's encryption key";

bool WriteDemoFile(const std::string& path, const Bytes& bytes) {
  if (WriteWholeFile(path, bytes)) return true;
  std::fprintf(stderr, "keysign demo: cannot write %s\n", path.c_str());
  return false;
}

// What `file` says of a file, or why nothing was confirmed.
std::string FileSays(const std::string& path) {
  auto out = RunPeerTool({"file", "-b", path});
  if (!out) return "not confirmed: the file tool did not answer";
  while (!out->empty() && out->back() == '\n') out->pop_back();
  return "file: " + *out;
}

// The capitals make a failed check stand out in a line of report text.
std::string Yes(bool ok) { return ok ? "yes" : "NO"; }

// Writes the DER of a Base64 text to path; true when openssl asn1parse
// reads it and finds oid in it.
bool WriteAndParse(const std::string& path, const std::string& b64, const char* oid) {
  if (!WriteDemoFile(path, frame::FromBase64(b64.c_str()))) return false;
  const auto parsed = RunPeerTool({"openssl", "asn1parse", "-inform", "DER", "-in", path});
  // asn1parse prints an identifier it has no name for as ":" followed by its dotted number, so the
  // colon ties the match to the start of a value.
  return parsed && parsed->find(std::string(":") + oid) != std::string::npos;
}

// The 24-bit rows of the seal file of the demo token, as the seal readers
// of the library give them; empty when there is none.
Bytes SealRowsOnKey() {
  int len = 0;
  // The first call passes no buffer and only learns the length; the second fills a buffer of that
  // size. GetBmpFromSealData below is used the same way, with three lengths at once.
  if (LoadSealFromKeyByDevName(kDemoDevice, nullptr, &len, 0) != 0 || len <= 0) return {};
  Bytes stored(static_cast<size_t>(len));
  if (LoadSealFromKeyByDevName(kDemoDevice, stored.data(), &len, 0) != 0) return {};
  int bitsLen = 0, infoLen = 0, headerLen = 0;
  if (GetBmpFromSealData(stored.data(), len, nullptr, &bitsLen, nullptr, &infoLen, nullptr, &headerLen) != 0) {
    return {};
  }
  Bytes bits(static_cast<size_t>(bitsLen)), info(static_cast<size_t>(infoLen)), header(static_cast<size_t>(headerLen));
  if (GetBmpFromSealData(stored.data(), len, bits.data(), &bitsLen, info.data(), &infoLen, header.data(),
                         &headerLen) != 0) {
    return {};
  }
  // Only the pixel rows go back; the info and header buffers are there because the call fills all
  // three parts together.
  return bits;
}

std::string Member(Json& record, const char* name) { return ToTerminal(record[name].AsString()); }

}  // namespace

bool DemoSignedMessage(const std::string& home, SignRequest& request) {
  // Changes the caller's request, which keeps asking for a message after this step.
  request.message = true;
  std::string message;
  if (SignOnKey(request, message) != 0) return false;
  CertRecord signer{};
  // ReportLastError prints the reason and returns 1, so comparing it with 0 gives false: the
  // failure is reported and returned in one statement. The other steps use the same form.
  if (SM2VerifyAttachSign(message.c_str(), &signer) != 0) return ReportLastError("verifying the message") == 0;
  const std::string file = home + "/demo-signed.der";
  const bool gm = WriteAndParse(file, message, gm::kOidSignedData);
  std::printf("SM2AttachSign made a GM/T 0010 signed-data message of the text, SM2VerifyAttachSign verifies it "
              "(signer %s): yes; %s (openssl asn1parse: GM/T 0010 signed data %s: %s)\n",
              ToTerminal(signer.strCertDN).c_str(), file.c_str(), gm::kOidSignedData, Yes(gm).c_str());
  return gm;
}

bool DemoEnvelope(const std::string& home, const SecretText& pin) {
  const auto certB64 = CertificateFileBase64(home + "/demo-ca/user-enc.pem");
  if (!certB64) {
    std::fprintf(stderr, "keysign demo: no encryption certificate in %s/demo-ca\n", home.c_str());
    return false;
  }
  if (SM2EncryptInit() != 0) return ReportLastError("opening the key session") == 0;
  CString envelope;
  GMSM2EncryptEnvelop(kEnvelopeText, certB64->c_str(), envelope);
  // Read ahead of SM2EncryptFinal so that the code tested below is that of the enveloping. The
  // session is closed on success and failure alike.
  const int code = GetErrorCode();
  SM2EncryptFinal();
  if (code != 0 || envelope.IsEmpty()) return ReportLastError("enveloping") == 0;
  const std::string file = home + "/demo-envelope.der";
  const bool gm = WriteAndParse(file, envelope.GetString(), gm::kOidEnvelopedData);

  const CString unset("", 1);  // an opened text never holds a zero byte
  CString opened = unset;
  {
    // The block limits the PIN answer's lifetime to the opening and the closing of the key
    // session; it is gone before the result is examined.
    const PinDialogAnswer answer(pin);
    GMSM2DecryptEnvelop(envelope.GetString(), opened);
    SM2DecryptFinal();
  }
  // GMSM2DecryptEnvelop's outcome is judged by its output: if opened still equals the marker it
  // started with, no text was delivered.
  if (opened == unset) return ReportLastError("opening the envelope") == 0;
  const bool same = opened.str() == kEnvelopeText;
  std::printf("GMSM2EncryptEnvelop to the demo user's encryption certificate, GMSM2DecryptEnvelop on the key: "
              "the same text: %s; %s (openssl asn1parse: GM/T 0010 enveloped data %s: %s)\n",
              Yes(same).c_str(), file.c_str(), gm::kOidEnvelopedData, Yes(gm).c_str());
  return same && gm;
}

bool DemoSealOnKey(const std::string& home) {
  const Bytes bmp = DemoSealBmp();
  const std::string file = home + "/demo-seal.bmp";
  if (!WriteDemoFile(file, bmp)) return false;
  const std::string picB64 = frame::ToBase64(bmp);
  const int rc = QJ_WritePic(kTokenLibrary, kDemoDevice, kDefaultApplication, kDemoContainer, picB64.c_str(),
                             kDemoSealSide, kDemoSealSide);
  if (rc != 0) {
    std::fprintf(stderr, "keysign demo: QJ_WritePic failed: %d\n", rc);
    return false;
  }
  // Skips the 14-byte file header and the 40-byte info header of a 24-bit BMP. At 120 pixels a
  // side a row takes 360 bytes, already a multiple of four, so 43200 bytes are compared. A failed
  // read gives an empty vector, which cannot equal them and so shows as NO.
  const bool same = SealRowsOnKey() == Bytes(bmp.begin() + 54, bmp.end());
  std::printf("QJ_WritePic wrote %s onto %s (no PIN): LoadSealFromKeyByDevName and GetBmpFromSealData give the "
              "same pixel rows back: %s; %s\n",
              file.c_str(), kDemoDevice, Yes(same).c_str(), FileSays(file).c_str());
  return same;
}

bool DemoRoundSeal(const std::string& home, CertRecord& rec) {
  if (MakeSeal(kDemoOrganisation, home.c_str(), 0) != 0) {
    std::fprintf(stderr, "keysign demo: MakeSeal wrote no file in %s\n", home.c_str());
    return false;
  }
  const std::string png = home + "/" + kDemoOrganisation + ".png";
  // The seal-picture library answers for a certificate by its serial.
  CString serial;
  // A failed call is noticed through the empty serial, checked before anything is written, since
  // the serial becomes the name of the file under seals.
  GetCertInfo(2, nullptr, &rec, serial);
  const auto picture = ReadWholeFile(png);
  // The result is not needed: on a repeated run the directory already exists, and if it could not
  // be made the write that follows fails.
  mkdir((home + "/seals").c_str(), 0700);
  if (!picture || serial.IsEmpty() || !WriteDemoFile(home + "/seals/" + serial.str(), *picture)) return false;
  std::printf("MakeSeal drew the round seal of '%s' as %s (%s); the seal-picture library answers with it for "
              "certificate %s\n",
              kDemoOrganisation, png.c_str(), FileSays(png).c_str(), serial.GetString());
  return true;
}

bool DemoCertAndSealList(const std::string& home) {
  const int size = GetCertAndSeallist(nullptr);
  if (size <= 0) {
    std::fprintf(stderr, "keysign demo: GetCertAndSeallist gave no list\n");
    return false;
  }
  // One byte more than the reported size, zero-filled, so the text is terminated for strlen and
  // the parser whatever the size counts.
  std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
  if (GetCertAndSeallist(text.data()) <= 0) return false;
  const std::string file = home + "/demo-list.json";
  // Writes up to the terminator only, because trailing zero bytes would make python3's JSON reader
  // reject the file.
  if (!WriteDemoFile(file, Bytes(text.begin(), text.begin() + static_cast<long>(std::strlen(text.data()))))) {
    return false;
  }
  Json list = Json::Parse(text.data());
  Json& records = list["CertAndSeallist"];
  const int count = records.IsArray() ? records.Size() : 0;
  const auto counted = RunPeerTool(
      {"python3", "-c", "import json,sys; print(len(json.load(open(sys.argv[1], encoding='gbk'))['CertAndSeallist']))",
       file});
  // print ends its output with a line break, so a count of 3 must come back as "3\n". No answer
  // from python3 also counts as disagreement.
  const bool agree = counted && *counted == std::to_string(count) + "\n";
  std::printf("GetCertAndSeallist lists %d certificate(s) with their seals in %s (python3 json reads %s)\n", count,
              file.c_str(), counted ? std::to_string(count).c_str() : "nothing");
  for (int i = 0; i < count; ++i) {
    Json& r = records[i];
    // The text keeps the library's JSON escapes ("\/"); Base64 holds no backslash.
    std::string sealB64 = r["strSealimage"].AsString();
    std::erase(sealB64, '\\');
    const std::vector<uint8_t> picture = frame::FromBase64(sealB64.c_str());
    const auto png = ReadWholeFile(home + "/" + kDemoOrganisation + ".png");
    // For information only: a record without a picture, or with a different one, does not fail the
    // step.
    const std::string seal = picture.empty() ? "none"
                                             : std::to_string(picture.size()) + " bytes, the round seal's PNG: " +
                                                   Yes(png && *png == picture);
    std::printf("  %s/%s/%s (%s): %s, serial %s, seal picture %s\n", Member(r, "strDevname").c_str(),
                Member(r, "strDevAppname").c_str(), Member(r, "strDevConname").c_str(),
                Member(r, "strDevDLLname").c_str(), Member(r, "strCertDN").c_str(), Member(r, "strCertSN").c_str(),
                seal.c_str());
  }
  // An empty list fails even when both parsers agree on zero, since the demo expects at least one
  // certificate to show.
  return agree && count > 0;
}

}  // namespace cli
