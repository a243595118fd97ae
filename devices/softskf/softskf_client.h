// The software token's extra exports for its clients (the keysign tool's
// provisioning, tests), fetched by name from a loaded token.
#pragma once

#include "devices/softskf/softskf_extra.h"

struct SoftSkfExtras {
#define SOFTSKF_EXTRA_MEMBER(name, params) name##_Fn name = nullptr;
  SOFTSKF_EXTRA_FUNCTIONS(SOFTSKF_EXTRA_MEMBER)
#undef SOFTSKF_EXTRA_MEMBER
  SoftSKF_OpenHandleCount_Fn SoftSKF_OpenHandleCount = nullptr;
  PrvKeyDecrypt_Fn PrvKeyDecrypt = nullptr;

  // False unless every one is there; lib is the loaded token (an
  // SkfLibrary: Export<Fn>(name) looks one up).
  template <typename Library>
  bool Fetch(const Library& lib) {
    bool all = true;
#define SOFTSKF_EXTRA_FETCH(name, params) all = (name = lib.template Export<name##_Fn>(#name)) && all;
    SOFTSKF_EXTRA_FUNCTIONS(SOFTSKF_EXTRA_FETCH)
#undef SOFTSKF_EXTRA_FETCH
    SoftSKF_OpenHandleCount = lib.template Export<SoftSKF_OpenHandleCount_Fn>("SoftSKF_OpenHandleCount");
    PrvKeyDecrypt = lib.template Export<PrvKeyDecrypt_Fn>("PrvKeyDecrypt");
    return all && SoftSKF_OpenHandleCount && PrvKeyDecrypt;
  }
};
