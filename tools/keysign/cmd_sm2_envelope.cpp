// keysign sm2 envelope|open: GM/T 0010 envelopes made on the first key
// found and opened on the recipient's own key.
#include <cstdio>
#include <fstream>
#include <optional>

#include "frame/export_args.h"
#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {
namespace {

// The characters of an envelope file read for its recipient: the DER
// headers before the serial number, with room for a long issuer name.
constexpr size_t kEnvelopeHead = 16384;

// A DER item's tag and where its content lies in the bytes.
struct DerItem {
  uint8_t tag;
  size_t start, length;
};

// The item at at, when its header lies inside der (its content need not).
std::optional<DerItem> ItemAt(const Bytes& der, size_t at) {
  if (at + 2 > der.size()) return std::nullopt;
  DerItem item{der[at], at + 2, der[at + 1]};
  if (der[at + 1] & 0x80) {
    const size_t octets = der[at + 1] & 0x7F;
    if (octets == 0 || octets > 4 || item.start + octets > der.size()) return std::nullopt;
    item.length = 0;
    for (size_t i = 0; i < octets; ++i) item.length = item.length << 8 | der[item.start + i];
    item.start += octets;
  }
  return item;
}

// The first recipient's serial number of an enveloped-data message (or its
// beginning) as upper-case hexadecimal, as the library matches it.
std::optional<std::string> RecipientSerial(const Bytes& der) {
  size_t at = 0;
  // Into an item of that tag, or over a whole one.
  const auto step = [&](uint8_t tag, bool into) {
    const auto item = ItemAt(der, at);
    if (!item || item->tag != tag || (!into && item->start + item->length > der.size())) return false;
    at = into ? item->start : item->start + item->length;
    return true;
  };
  // ContentInfo, type, [0], EnvelopedData, version, recipient infos, the
  // first, its version, issuer and serial, the issuer.
  if (!step(0x30, true) || !step(0x06, false) || !step(0xA0, true) || !step(0x30, true) || !step(0x02, false) ||
      !step(0x31, true) || !step(0x30, true) || !step(0x02, false) || !step(0x30, true) || !step(0x30, false)) {
    return std::nullopt;
  }
  const auto serial = ItemAt(der, at);
  if (!serial || serial->tag != 0x02 || serial->length == 0 || serial->start + serial->length > der.size()) {
    return std::nullopt;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = serial->start; i < serial->start + serial->length; ++i) {
    text += kHex[der[i] >> 4];
    text += kHex[der[i] & 15];
  }
  return text;
}

// The beginning of the first envelope text of a file, as bytes.
Bytes FileHead(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text(kEnvelopeHead, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()) / 4 * 4);
  return frame::FromBase64(text.c_str());
}

// With a PIN file: the session on the recipient's container with the PIN
// verified, which the opening then keeps, so the key does not ask.  An
// envelope or a recipient that cannot be told is left for the opening to
// report.  0, or the exit code.
int VerifyRecipientPin(const std::string& pinFile, const Bytes& envelopeDer) {
  SecretText pin;
  if (!ReadPinFile(pinFile, pin)) return 1;
  const auto serial = RecipientSerial(envelopeDer);
  CertRecord rec{};
  SetCertChooseType(1);
  if (!serial || SetCertEx("EC", "", serial->c_str(), "", "", "", "", &rec) != 0) return 0;
  if (SM2SignInitForPIN(pin.c_str(), "", &rec) != 0) return ReportLastError("verifying the PIN");
  return 0;
}

int Envelope(const Command& self, const Options& o) {
  if (o.Get("--pin-file")) return UsageError(self, "envelope needs no PIN");
  const auto to = o.Get("--to");
  if (!to) return UsageError(self, "envelope takes --to");
  const auto cert = CertificateFileBase64(*to);
  if (!cert) return UsageError(self, "no certificate in " + *to);
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  if (SM2EncryptInit() != 0) return ReportLastError("opening the key session");
  CString out;
  if (text) {
    GMSM2EncryptEnvelop(FromTerminal(*text).c_str(), cert->c_str(), out);
  } else {
    GMSM2EncryptEnvelopEx(in->c_str(), cert->c_str(), outFile->c_str(), out);
  }
  const int code = GetErrorCode();
  SM2EncryptFinal();
  if (code != 0) return ReportLastError("enveloping");
  if (text) std::printf("%s\n", out.GetString());
  return 0;
}

int Open(const Command& self, const Options& o) {
  if (o.Get("--to")) return UsageError(self, "open takes no --to");
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  if (auto pinFile = o.Get("--pin-file")) {
    if (int rc = VerifyRecipientPin(*pinFile, text ? frame::FromBase64(text->c_str()) : FileHead(*in))) return rc;
  }
  if (in) {
    const int rc = GMSM2DecryptEnvelopEx(in->c_str(), outFile->c_str());
    SM2DecryptFinal();
    return rc == 0 ? 0 : ReportLastError("opening the envelope");
  }
  // A content never holds a zero byte: left as it is, the export failed.
  const CString unset("", 1);
  CString out = unset;
  GMSM2DecryptEnvelop(text->c_str(), out);
  SM2DecryptFinal();
  if (out == unset) return ReportLastError("opening the envelope");
  std::printf("%s\n", ToTerminal(out.str()).c_str());
  return 0;
}

}  // namespace

int RunSm2Envelope(const Command& self, const Args& args) {
  Options o;
  std::string why;
  const Args rest(args.begin() + 1, args.end());
  if (!o.Parse(rest, {"--to", "--pin-file", "--text", "--in", "--out"}, {}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  return args[0] == "envelope" ? Envelope(self, o) : Open(self, o);
}

}  // namespace cli
