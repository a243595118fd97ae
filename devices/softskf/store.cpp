#include "devices/softskf/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/os/file_bytes.h"
#include "platform/os/home.h"

namespace softskf {
namespace fs = std::filesystem;

namespace {

const char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Record> Record::Load(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  Record record;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    record.values_.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return record;
}

std::string Record::Serialized() const {
  std::string text;
  for (const auto& [key, value] : values_) text += key + "=" + value + "\n";
  return text;
}

bool Record::Save(const std::string& path) const {
  const std::string text = Serialized();
  return WriteBytes(path, Bytes(text.begin(), text.end()));
}

std::string Record::Text(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

uint32_t Record::Number(const std::string& key, uint32_t fallback) const {
  const std::string text = Text(key);
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), ::isdigit)) return fallback;
  unsigned long long value = std::stoull(text);
  return value > UINT32_MAX ? fallback : static_cast<uint32_t>(value);
}

Bytes Record::Hex(const std::string& key) const {
  const std::string text = Text(key);
  Bytes out;
  if (text.size() % 2) return out;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

void Record::Set(const std::string& key, const std::string& text) { values_[key] = text; }

void Record::Erase(const std::string& key) { values_.erase(key); }

void Record::SetNumber(const std::string& key, uint32_t value) { values_[key] = std::to_string(value); }

void Record::SetHex(const std::string& key, const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 15];
  }
  values_[key] = text;
}

bool ValidName(const std::string& name, size_t maxLength) {
  return !name.empty() && name.size() <= maxLength && name[0] != '.' && name.find('/') == std::string::npos;
}

std::string TokensDir() { return platform::KeysignHome() + "/tokens"; }

std::string DeviceDir(const std::string& device) { return TokensDir() + "/" + device; }

std::string DeviceRecordPath(const std::string& device) { return DeviceDir(device) + "/device.rec"; }

std::string TokenLockPath() { return TokensDir() + "/.lock"; }

bool IsDir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

std::vector<std::string> SubDirs(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (ValidName(name, 255) && it->is_directory(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<Bytes> ReadBytes(const std::string& path) { return platform::ReadFileBytes(path); }

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  return platform::WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace softskf
