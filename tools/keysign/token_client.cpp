#include "tools/keysign/token_client.h"

#include "platform/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace cli {

bool Options::Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flagNames, std::string& why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
      if (i + 1 == args.size()) {
        why = arg + " needs a value";
        return false;
      }
      named.emplace_back(arg, args[++i]);
    } else if (std::find(flagNames.begin(), flagNames.end(), arg) != flagNames.end()) {
      flags.push_back(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      why = "unknown option '" + arg + "'";
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  return true;
}

std::optional<std::string> Options::Get(const std::string& name) const {
  for (const auto& [key, value] : named)
    if (key == name) return value;
  return std::nullopt;
}

bool Options::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::string PinFrom(const Options& options, const char* name, const char* prompt) {
  if (auto pin = options.Get(name)) return *pin;
  if (isatty(STDIN_FILENO)) std::fprintf(stderr, "%s: ", prompt);
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int SkfFailed(const std::string& what, ULONG rv) {
  if (rv == SAR_OK) return 0;
  std::fprintf(stderr, "keysign: %s failed: SKF error 0x%08X\n", what.c_str(), rv);
  return 1;
}

bool TokenClient::Load() {
  if (lib_.Load(kTokenLibrary) != SkfLoad::kOk || !extra_.Fetch(lib_)) {
    std::fprintf(stderr, "keysign: the software token %s does not load from %s\n", kTokenLibrary,
                 platform::DeviceLibraryDir().c_str());
    return false;
  }
  return true;
}

bool TokenClient::Open(const std::string& device, const std::string& application, const std::string* pin) {
  if (!lib_.loaded() && !Load()) return false;
  if (SkfFailed("connecting to " + device, fn().SKF_ConnectDev(SkfText(device), &dev))) return false;
  if (SkfFailed("opening application " + application,
                fn().SKF_OpenApplication(dev, SkfText(application), &app))) {
    return false;
  }
  if (!pin) return true;
  ULONG retries = 0;
  ULONG rv = fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(*pin), &retries);
  if (rv == SAR_PIN_INCORRECT) std::fprintf(stderr, "keysign: wrong PIN, %u tries left\n", retries);
  return !SkfFailed("verifying the user PIN", rv);
}

void TokenClient::Close() {
  if (app) fn().SKF_CloseApplication(app);
  if (dev) fn().SKF_DisConnectDev(dev);
  app = dev = nullptr;
}

std::vector<std::string> SkfList(const std::function<ULONG(LPSTR, ULONG*)>& call) {
  std::vector<std::string> names;
  ListSkfNames(call, names);
  return names;
}

std::optional<Bytes> ReadWholeFile(const std::string& path) { return platform::ReadFileBytes(path); }

bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool secret) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == bytes.size();
}

}  // namespace cli
