#include "tools/keysign/token_client.h"

#include <cstdio>

#include "platform/win32/module.h"

namespace cli {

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

bool TokenClient::Open(const std::string& device, const std::string& application, const SecretText* pin) {
  if (!lib_.loaded() && !Load()) return false;
  if (SkfFailed("connecting to " + device, fn().SKF_ConnectDev(SkfText(device), &dev))) return false;
  if (SkfFailed("opening application " + application,
                fn().SKF_OpenApplication(dev, SkfText(application), &app))) {
    return false;
  }
  if (!pin) return true;
  ULONG retries = 0;
  ULONG rv = fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(pin->str()), &retries);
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

}  // namespace cli
