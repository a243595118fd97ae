// The token's state on disk, under $KEYSIGN_HOME/tokens:
//
//   .lock                                    the lock of every change
//   <device>/device.rec                      serial, label, integrity key
//   <device>/<application>/app.rec           PIN records, retry counters and
//                                            limits, create-file rights, and
//                                            their MAC under the integrity key
//   <device>/<application>/containers/<container>/container.rec   type
//            .../sign.pub sign.key sign.cer   public key, sealed private key, certificate
//            .../enc.pub  enc.key  enc.cer    the same for the encryption pair
//   <device>/<application>/files/<file>/attr.rec and content
//
// Folders are 0700 and files 0600; files are replaced atomically, and every
// read-modify-write runs under the lock (TokenLockPath).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace softskf {

using Bytes = std::vector<uint8_t>;

// A small record file of "key=value" lines.
class Record {
 public:
  static std::optional<Record> Load(const std::string& path);
  bool Save(const std::string& path) const;

  std::string Text(const std::string& key) const;
  uint32_t Number(const std::string& key, uint32_t fallback = 0) const;
  Bytes Hex(const std::string& key) const;
  void Set(const std::string& key, const std::string& text);
  void SetNumber(const std::string& key, uint32_t value);
  void SetHex(const std::string& key, const Bytes& bytes);
  void Erase(const std::string& key);
  // The lines that Save writes, in key order.
  std::string Serialized() const;

 private:
  std::map<std::string, std::string> values_;
};

// Names of devices, applications, containers and files become folder names:
// 1 to maxLength bytes, no '/', no leading '.'.
bool ValidName(const std::string& name, size_t maxLength = 64);

std::string TokensDir();
std::string DeviceDir(const std::string& device);
std::string DeviceRecordPath(const std::string& device);
// The lock file of the token folder ("." starts no device name).
std::string TokenLockPath();

bool IsDir(const std::string& path);
bool RemoveTree(const std::string& path);
// Names of the subfolders of dir, sorted.
std::vector<std::string> SubDirs(const std::string& dir);

std::optional<Bytes> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const Bytes& bytes);  // atomic, 0600

}  // namespace softskf
