// The software token as the tool's provisioning commands drive it: loaded
// by file name like any key library, opened on a device and application.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devices/softskf/softskf_client.h"

namespace cli {

inline constexpr char kTokenLibrary[] = "SoftSKF.dll";
inline constexpr char kDefaultApplication[] = "KEYSIGN";

using Bytes = std::vector<uint8_t>;

// Options of the form --name VALUE and plain arguments, in order.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> flags;

  // Parses args; valued names take the next argument.  False with why set.
  bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
             const std::vector<std::string>& flagNames, std::string& why);
  std::optional<std::string> Get(const std::string& name) const;
  bool Has(const std::string& flag) const;
};

// The PIN of an option, or a line read from standard input.
std::string PinFrom(const Options& options, const char* name, const char* prompt);

class TokenClient {
 public:
  // Loads the token library; false (with a message printed) when it does not load.
  bool Load();
  // Connects to a device and opens an application, verifying the user PIN
  // when one is given.  Prints what failed.
  bool Open(const std::string& device, const std::string& application, const std::string* pin);
  void Close();
  ~TokenClient() { Close(); }

  const SkfFunctions& fn() const { return lib_.fn(); }
  const SoftSkfExtras& extra() const { return extra_; }
  DEVHANDLE dev = nullptr;
  HAPPLICATION app = nullptr;

 private:
  SkfLibrary lib_;
  SoftSkfExtras extra_;
};

// Prints "keysign: WHAT failed: SKF error 0x0A0000xx" and returns 1 unless rv is SAR_OK.
int SkfFailed(const std::string& what, ULONG rv);

// Names of a two-call SKF listing ("" on failure).
std::vector<std::string> SkfList(const std::function<ULONG(LPSTR, ULONG*)>& call);

std::optional<Bytes> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool secret = false);

}  // namespace cli
