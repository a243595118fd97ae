// keysign store import|list|remove: the current user's software "MY"
// certificate store and the key containers of its certificates.
#include <fcntl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdio>

#include "codecs/hex.h"
#include "platform/cryptoapi/key_containers.h"
#include "platform/cryptoapi/store_import.h"
#include "platform/os/codepage.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

using platform::store::Entry;

// The password from --password-file (its first line) or typed on the
// controlling terminal without echo.
std::optional<std::string> Password(const Options& o) {
  // An empty optional means that no password could be had and that the reason is already printed.
  // An empty string is a real answer, an empty password, and is passed on.
  if (auto file = o.Get("--password-file")) {
    auto bytes = ReadWholeFile(*file);
    if (!bytes) {
      std::fprintf(stderr, "keysign store: cannot read %s\n", file->c_str());
      return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // A file without a newline is taken whole, since find then returns npos. With the next line,
    // "abc\r\n" and "abc" give the same password.
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
  }
  // The terminal is opened by name, not taken from stdin, so the question still reaches the user
  // when input and output are redirected.
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) {
    std::fprintf(stderr, "keysign store: no terminal to ask the password on (use --password-file)\n");
    return std::nullopt;
  }
  // The array includes its closing zero byte, which the write leaves out with sizeof minus 1.
  static constexpr char kPrompt[] = "PKCS #12 password: ";
  (void)!write(tty, kPrompt, sizeof kPrompt - 1);
  std::string text;
  // The Enter key is not echoed either, so a newline is written afterwards to keep later output
  // off the prompt's line.
  ReadLineQuietly(tty, text);
  (void)!write(tty, "\n", 1);
  close(tty);
  return text;
}

// A name of the command line (terminal text) as UTF-8.
std::string NameArgument(const std::string& text) {
  // Goes through the library's code page on the way from the terminal's codeset to UTF-8. If the
  // second step fails, the text is used as it was typed.
  auto utf8 = platform::AnsiToUtf8(FromTerminal(text));
  return utf8 ? *utf8 : text;
}

// The way back for names kept in the store; text that the code page cannot hold is shown as its
// UTF-8 bytes.
std::string Shown(const std::string& utf8) {
  auto ansi = platform::Utf8ToAnsi(utf8);
  return ansi ? ToTerminal(*ansi) : utf8;
}

struct CertText {
  std::string subject, serial;
};

// Gives printable text for whatever bytes an entry holds, so that one bad certificate does not
// stop a listing.
CertText Describe(const std::vector<uint8_t>& der) {
  CertText out{"(not a certificate)", ""};
  platform::X509Ptr cert = CertificateOfDer(der);
  if (!cert) return out;
  if (platform::BioPtr bio{BIO_new(BIO_s_mem())}) {
    // Clearing ESC_MSB keeps bytes above 127 as they are; otherwise a Chinese subject would come
    // out as backslash and hex escapes. The RFC 2253 form lists the name parts from last to first.
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert.get()), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, which has no closing zero and goes away with
    // bio, so exactly n bytes are copied out while it lives.
    const long n = BIO_get_mem_data(bio.get(), &data);
    out.subject.assign(data, static_cast<size_t>(n));
  }
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert.get());
  // Two digits a byte and one place for a closing zero: an 8-byte serial needs 17 characters. The
  // second resize then cuts the string to the count that BytesToHex returns.
  out.serial.resize(static_cast<size_t>(serial->length) * 2 + 1);
  out.serial.resize(static_cast<size_t>(BytesToHex(out.serial.data(), serial->data, serial->length)));
  return out;
}

const char* KeySpecText(DWORD spec) {
  return spec == AT_SIGNATURE ? "signature" : spec == AT_KEYEXCHANGE ? "exchange" : "other";
}

// Prints the reason itself, so a caller that gets no value only has to return its exit code.
std::optional<std::vector<Entry>> Entries() {
  auto entries = platform::store::LoadEntries();
  if (!entries) std::fprintf(stderr, "keysign store: %s does not read\n", platform::store::StoreFilePath().c_str());
  return entries;
}

int Import(const Command& self, const Options& o) {
  if (o.positional.size() != 2) return UsageError(self, "import takes one PKCS #12 file");
  const std::string& file = o.positional[1];
  // Read before the password is asked for, so a wrong path fails without any typing.
  auto bytes = ReadWholeFile(file);
  if (!bytes) {
    std::fprintf(stderr, "keysign store: cannot read %s\n", file.c_str());
    return 1;
  }
  auto password = Password(o);
  if (!password) return 1;
  platform::store::Pkcs12Contents contents;
  switch (platform::store::ReadPkcs12(*bytes, *password, contents)) {
    case platform::store::Pkcs12Result::kOk:
      break;
    case platform::store::Pkcs12Result::kUnreadable:
      std::fprintf(stderr, "keysign store: %s is not a PKCS #12 file\n", file.c_str());
      return 1;
    case platform::store::Pkcs12Result::kBadPassword:
      std::fprintf(stderr, "keysign store: wrong password for %s\n", file.c_str());
      return 1;
    case platform::store::Pkcs12Result::kNoKeyOrCert:
      std::fprintf(stderr, "keysign store: %s holds no private key with its certificate\n", file.c_str());
      return 1;
  }
  Entry entry;
  entry.der = contents.certDer;
  entry.physical = NameArgument(o.Get("--physical").value_or(platform::store::kRegistryPhysicalStore));
  // These names are kept as UTF-8, hence NameArgument here and Shown in the messages. Without
  // --container the key gets a newly made container name.
  entry.key = platform::store::KeyProvider{
      NameArgument(o.Get("--provider").value_or(platform::store::kDefaultImportProvider)),
      NameArgument(o.Get("--container").value_or(platform::store::NewContainerName())), 1, AT_KEYEXCHANGE};
  // The defaults step in only when an option is absent. An option given with an empty value gets
  // past value_or and is caught here, before anything is stored.
  if (entry.key->provider.empty() || entry.key->container.empty()) {
    return UsageError(self, "provider and container names must not be empty");
  }
  switch (platform::store::ImportWithKey(entry, contents.key.get())) {
    case platform::store::ImportResult::kOk:
      break;
    case platform::store::ImportResult::kBadKey:
      std::fprintf(stderr, "keysign store: the private key is not the certificate's\n");
      return 1;
    case platform::store::ImportResult::kKeyNotWritten:
      std::fprintf(stderr, "keysign store: cannot write the key container\n");
      return 1;
    case platform::store::ImportResult::kStoreNotWritten:
      std::fprintf(stderr, "keysign store: cannot write %s\n", platform::store::StoreFilePath().c_str());
      return 1;
  }
  const CertText text = Describe(entry.der);
  std::printf("imported %s (serial %s)\nkey: provider \"%s\", container \"%s\"\n", text.subject.c_str(),
              text.serial.c_str(), Shown(entry.key->provider).c_str(), Shown(entry.key->container).c_str());
  return 0;
}

int List() {
  auto entries = Entries();
  if (!entries) return 1;
  for (size_t i = 0; i < entries->size(); ++i) {
    const Entry& e = (*entries)[i];
    const CertText text = Describe(e.der);
    // The number is the position in the store counted from 1, and Remove takes it. It is not a
    // lasting identity: after entry 2 is removed, the old entry 3 is shown as 2.
    std::printf("%zu. %s\n   serial %s, physical store %s\n", i + 1, text.subject.c_str(), text.serial.c_str(),
                Shown(e.physical).c_str());
    if (e.key) {
      std::printf("   key: provider \"%s\", container \"%s\", %s key\n", Shown(e.key->provider).c_str(),
                  Shown(e.key->container).c_str(), KeySpecText(e.key->keySpec));
    } else {
      std::printf("   no private key\n");
    }
  }
  return 0;
}

int Remove(const Command& self, const Options& o) {
  long long number = 0;
  if (o.positional.size() != 2 || !ParseInt(o.positional[1], number)) {
    return UsageError(self, "remove takes the number that store list shows");
  }
  // Filled inside the callback and read after it, these two tell which step failed when
  // UpdateEntries returns only false.
  std::optional<Entry> removed;
  std::optional<size_t> held;  // set once the store reads
  const bool saved = platform::store::UpdateEntries([&](std::vector<Entry>& entries) {
    held = entries.size();
    // The test for less than 1 has to come first, as a negative number would turn into a huge one
    // in the cast. With three entries 0 and 4 are refused, and 3 becomes index 2.
    if (number < 1 || static_cast<unsigned long long>(number) > entries.size()) return false;
    // Copied out before the erase, because the final message still describes the certificate.
    removed = entries[static_cast<size_t>(number - 1)];
    entries.erase(entries.begin() + (number - 1));
    return true;
  });
  // No count means that the callback never ran, a count without an entry means that the number was
  // out of range, and both together mean that the change was made in memory but not saved.
  if (!saved) {
    if (!held) {
      std::fprintf(stderr, "keysign store: %s does not read\n", platform::store::StoreFilePath().c_str());
    } else if (!removed) {
      std::fprintf(stderr, "keysign store: no certificate %lld (the store holds %zu)\n", number, *held);
    } else {
      std::fprintf(stderr, "keysign store: cannot write %s\n", platform::store::StoreFilePath().c_str());
    }
    return 1;
  }
  std::printf("removed %s (its key container stays)\n", Describe(removed->der).subject.c_str());
  return 0;
}

}  // namespace

int RunStore(const Args& args) {
  const Command& self = CommandNamed("store");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--provider", "--container", "--password-file", "--physical"}, {}, why)) {
    return UsageError(self, why);
  }
  const std::string action = o.positional.empty() ? "" : o.positional[0];
  if (action == "import") return Import(self, o);
  if (action == "list" && o.positional.size() == 1) return List();
  if (action == "remove") return Remove(self, o);
  return UsageError(self, action.empty() ? "which action?" : "unknown action '" + action + "'");
}

}  // namespace cli
