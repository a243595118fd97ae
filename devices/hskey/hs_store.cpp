#include "devices/hskey/hs_store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/os/file_bytes.h"
#include "platform/os/home.h"

namespace hsstub {
namespace fs = std::filesystem;

bool ValidName(const char* name) {
  if (!name || !*name) return false;
  const std::string text = name;
  if (text.size() > 255 || text[0] == '.') return false;
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

std::string LockPath() { return platform::KeysignHome() + "/hs/.lock"; }

std::string ReaderDir(const std::string& reader) { return platform::KeysignHome() + "/hs/" + reader; }

std::string ContainerDir(const std::string& readerDir, const std::string& container) {
  return readerDir + "/containers/" + container;
}

std::vector<std::string> SubFolders(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Readers() {
  std::vector<std::string> names = SubFolders(platform::KeysignHome() + "/hs");
  std::erase_if(names, [](const std::string& n) { return !fs::exists(ReaderDir(n) + "/reader.conf"); });
  return names;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  auto bytes = platform::ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  return platform::WriteFileBytes(path, bytes.data(), bytes.size());
}

namespace {

bool ParseNumber(const std::string& text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 0xFFFF) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<ReaderConfig> LoadReader(const std::string& readerDir) {
  auto text = ReadBytes(readerDir + "/reader.conf");
  if (!text) return std::nullopt;
  ReaderConfig config;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    bool ok = true;
    if (key == "state") {
      ok = ParseNumber(value, config.state);
    } else if (key == "retries") {
      ok = ParseNumber(value, config.retries);
    } else if (key == "max-retries") {
      ok = ParseNumber(value, config.maxRetries);
    } else if (key == "pin") {
      config.pinHash = value;
    }
    if (!ok) return std::nullopt;
  }
  if (config.pinHash.empty()) return std::nullopt;
  return config;
}

bool SaveReader(const std::string& readerDir, const ReaderConfig& config) {
  std::ostringstream text;
  text << "state=" << config.state << "\nretries=" << config.retries << "\nmax-retries=" << config.maxRetries
       << "\npin=" << config.pinHash << "\n";
  return WriteBytes(readerDir + "/reader.conf", text.str());
}

std::optional<int> LoadFlags(const std::string& containerDir) {
  auto text = ReadBytes(containerDir + "/flags");
  int flags = 0;
  if (!text || !ParseNumber(text->substr(0, text->find('\n')), flags)) return std::nullopt;
  return flags;
}

}  // namespace hsstub
