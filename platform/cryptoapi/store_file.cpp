/*
 * Keeps the certificate store as text: ParseLine and LineOf turn one line into an Entry and back,
 * and LoadEntries and SaveEntries do this for the whole file. UpdateEntries loads, edits and saves
 * while it holds the store lock. LoadEntries and SaveEntries take no lock themselves, so code that
 * pairs them directly has to hold it. Reading is strict: one bad line fails the whole load, so a
 * store read only in part is not written back.
 */
#include "platform/cryptoapi/store_file.h"

#include <openssl/evp.h>

#include <charconv>
#include <filesystem>
#include <sstream>

#include "codecs/base64.h"
#include "platform/os/file_bytes.h"
#include "platform/os/file_lock.h"
#include "platform/os/home.h"
#include "platform/os/percent_text.h"

namespace platform::store {
namespace {

constexpr char kHeader[] = "keysign-store 1";

std::string ToBase64(const std::vector<uint8_t>& der) {
  CBase64Coder coder;
  coder.Encode(der.data(), static_cast<DWORD>(der.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

// Strict: a line whose certificate is not whole Base64 is no store line.
std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> der(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock includes the padding in its length, so it comes off here: "TQ==" gives n = 3
  // and padding = 2, which leaves 1 byte.
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  // This also keeps the subtraction below from wrapping: with n = 3, four signs would give 3 - 4.
  if (padding > 2) return std::nullopt;
  der.resize(static_cast<size_t>(n) - padding);
  return der;
}

std::optional<DWORD> ParseNumber(const std::string& text) {
  DWORD value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "1x"; ec reports a number too large for DWORD.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<Entry> ParseLine(const std::string& line) {
  Entry entry;
  KeyProvider key;
  bool hasCert = false, hasProvider = false;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return std::nullopt;
    // Only the first '=' splits, so the padding in "cert=TQ==" stays part of the value.
    const std::string name = word.substr(0, eq);
    auto value = PercentDecode(word.substr(eq + 1));
    if (!value) return std::nullopt;
    if (name == "cert") {
      auto der = FromBase64(*value);
      if (!der) return std::nullopt;
      entry.der = std::move(*der);
      hasCert = true;
    } else if (name == "physical") {
      entry.physical = *value;
    } else if (name == "provider") {
      key.provider = *value;
      hasProvider = true;
    } else if (name == "container") {
      key.container = *value;
    } else if (name == "provtype" || name == "keyspec") {
      auto number = ParseNumber(*value);
      if (!number) return std::nullopt;
      (name == "provtype" ? key.provType : key.keySpec) = *number;
    } else {
      return std::nullopt;
    }
  }
  if (!hasCert) return std::nullopt;
  // Without a provider the other key fields are still checked, then dropped.
  if (hasProvider) entry.key = key;
  return entry;
}

std::string LineOf(const Entry& entry) {
  std::string line = "cert=" + ToBase64(entry.der) + " physical=" + PercentEncode(entry.physical);
  if (entry.key) {
    // Names have to be percent-encoded because ParseLine splits the line at white space.
    line += " provider=" + PercentEncode(entry.key->provider) + " container=" + PercentEncode(entry.key->container) +
            " provtype=" + std::to_string(entry.key->provType) + " keyspec=" + std::to_string(entry.key->keySpec);
  }
  return line;
}

}  // namespace

std::string StoreFilePath() { return KeysignHome() + "/store/my.store"; }

std::string StoreLockPath() { return KeysignHome() + "/store/.lock"; }

std::optional<std::vector<Entry>> LoadEntries() {
  std::vector<Entry> entries;
  std::error_code ec;
  // Only a definite absence counts as an empty store. If the check itself fails, the file is read
  // instead; taking the error for absence would let UpdateEntries save over existing entries.
  if (!std::filesystem::exists(StoreFilePath(), ec) && !ec) return entries;
  auto bytes = ReadFileBytes(StoreFilePath());
  if (!bytes) return std::nullopt;
  std::istringstream text(std::string(bytes->begin(), bytes->end()));
  std::string line;
  if (!std::getline(text, line) || line != kHeader) return std::nullopt;
  while (std::getline(text, line)) {
    if (line.empty()) continue;
    auto entry = ParseLine(line);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

bool SaveEntries(const std::vector<Entry>& entries) {
  const std::string path = StoreFilePath();
  if (!MakePrivateDirs(path.substr(0, path.rfind('/')))) return false;
  std::string text = std::string(kHeader) + "\n";
  for (const Entry& entry : entries) text += LineOf(entry) + "\n";
  return WriteFileBytes(path, text.data(), text.size());
}

bool UpdateEntries(const std::function<bool(std::vector<Entry>&)>& change) {
  FileLock lock(StoreLockPath());
  if (!lock.held()) return false;
  auto entries = LoadEntries();
  // The order matters: change runs only on entries that loaded, and nothing is saved unless it
  // returns true. The lock is held until the return.
  return entries && change(*entries) && SaveEntries(*entries);
}

bool AddEntry(const Entry& entry) {
  return UpdateEntries([&](std::vector<Entry>& entries) {
    for (Entry& old : entries) {
      // The same certificate in another physical store remains a separate entry. A match is
      // overwritten whole, so its key information goes if the new entry has none.
      if (old.der == entry.der && old.physical == entry.physical) {
        old = entry;
        return true;
      }
    }
    entries.push_back(entry);
    return true;
  });
}

}  // namespace platform::store
