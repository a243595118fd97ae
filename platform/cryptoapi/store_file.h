// The current user's "MY" certificate store on disk:
// $KEYSIGN_HOME/store/my.store, one line per certificate in the order of
// import, each with the physical store that holds it and, when its private
// key is known, the key provider information.
//
//   keysign-store 1
//   cert=<Base64 DER> physical=.Default provider=<%-text> container=<%-text> provtype=1 keyspec=1
//
// Values are percent-encoded UTF-8 (platform/percent_text.h); a line
// without provider has no key provider information.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform::store {

// The physical store that the system-registry provider sees; the system
// provider sees every physical store.
inline constexpr char kRegistryPhysicalStore[] = ".Default";

struct KeyProvider {
  std::string provider;   // UTF-8
  std::string container;  // UTF-8
  DWORD provType = 1;
  DWORD keySpec = 1;
};

struct Entry {
  std::vector<uint8_t> der;
  std::string physical = kRegistryPhysicalStore;
  std::optional<KeyProvider> key;
};

std::string StoreFilePath();

// The lock file (platform/file_lock.h) that every read-modify-write of the
// store file or of the key containers (platform/key_containers.h) holds.
std::string StoreLockPath();

// The entries; an absent file is an empty store, a file that does not read
// whole gives nullopt.
std::optional<std::vector<Entry>> LoadEntries();
// Replaces the file (mode 0600, folders 0700); false when it cannot.
bool SaveEntries(const std::vector<Entry>& entries);

// Loads the entries, lets change edit them and saves them when it returns
// true, all under the store lock.  False when the store does not read,
// change returns false or the file cannot be written.
bool UpdateEntries(const std::function<bool(std::vector<Entry>&)>& change);

// Adds an entry at the end, or replaces in place the entry with the same
// certificate in the same physical store (through UpdateEntries).
bool AddEntry(const Entry& entry);

}  // namespace platform::store
