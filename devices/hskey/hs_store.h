// State of the stand-in HaiTai keys under $KEYSIGN_HOME/hs/:
//
//   .lock                           taken around every change
//   <reader>/reader.conf            state, PIN hash and retry counter
//   <reader>/dsn, serial, file40    DSN text, 8-byte serial, device file 0x40
//   <reader>/containers/<name>/     flags, key.pem (PKCS#8, encrypted under
//                                   the PIN), cert1.der / cert2.der
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hsstub {

struct ReaderConfig {
  int state = 0x20;
  int retries = 6;
  int maxRetries = 6;
  std::string pinHash;  // see PinHashText
};

// A reader or container name usable as one folder name (no leading ".").
bool ValidName(const char* name);

// The lock file that every read-modify-write of the state holds.
std::string LockPath();

std::string ReaderDir(const std::string& reader);
std::string ContainerDir(const std::string& readerDir, const std::string& container);

// Sorted names of the sub-folders of dir (none when it is missing).
std::vector<std::string> SubFolders(const std::string& dir);
// Names of the readers.
std::vector<std::string> Readers();

std::optional<std::string> ReadBytes(const std::string& path);
// Replaces a file (mode 0600) through a temporary file and a rename.
bool WriteBytes(const std::string& path, const std::string& bytes);

std::optional<ReaderConfig> LoadReader(const std::string& readerDir);
bool SaveReader(const std::string& readerDir, const ReaderConfig& config);

std::optional<int> LoadFlags(const std::string& containerDir);

}  // namespace hsstub
