// The software token as the tool's provisioning commands drive it: loaded
// by file name like any key library, opened on a device and application.
#pragma once

#include <string>
#include <vector>

#include "devices/softskf/softskf_client.h"
#include "keys/skf_library.h"
#include "tools/keysign/cli.h"

namespace cli {

inline constexpr char kTokenLibrary[] = "SoftSKF.dll";
inline constexpr char kDefaultApplication[] = "KEYSIGN";

class TokenClient {
 public:
  // Loads the token library; false (with a message printed) when it does not load.
  bool Load();
  // Connects to a device and opens an application, verifying the user PIN
  // when one is given.  Prints what failed.
  bool Open(const std::string& device, const std::string& application, const SecretText* pin);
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

}  // namespace cli
