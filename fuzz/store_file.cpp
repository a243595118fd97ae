// Any bytes as the store file of the current user's "MY" store (in a
// memory folder): the entries it reads are saved and read again as the same
// entries, their certificates no longer than the file.  The percent text of
// the fields: any bytes encode into text that decodes to them, and what
// decodes is no longer than its text.
#include <cctype>
#include <cstdlib>
#include <string>

#include "fuzz/memory_folder.h"
#include "platform/cryptoapi/store_file.h"
#include "platform/os/percent_text.h"

namespace {

using platform::store::Entry;

bool Same(const Entry& a, const Entry& b) {
  if (a.der != b.der || a.physical != b.physical || a.key.has_value() != b.key.has_value()) return false;
  return !a.key || (a.key->provider == b.key->provider && a.key->container == b.key->container &&
                    a.key->provType == b.key->provType && a.key->keySpec == b.key->keySpec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto decoded = platform::PercentDecode(text);
  if (decoded && decoded->size() > size) std::abort();
  const std::string encoded = platform::PercentEncode(text);
  for (char c : encoded)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '%') std::abort();
  if (platform::PercentDecode(encoded) != text) std::abort();

  PutMemoryFile("store/my.store", data, size);
  auto entries = platform::store::LoadEntries();
  if (!entries) return 0;
  for (const Entry& e : *entries)
    if (e.der.size() > size) std::abort();
  if (!platform::store::SaveEntries(*entries)) std::abort();
  auto again = platform::store::LoadEntries();
  if (!again || again->size() != entries->size()) std::abort();
  for (size_t i = 0; i < entries->size(); ++i)
    if (!Same((*entries)[i], (*again)[i])) std::abort();
  return 0;
}
