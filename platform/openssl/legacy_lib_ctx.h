// A libcrypto library context of its own with the default and the legacy
// (DES) providers, so the host process keeps its own provider set.
#pragma once

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace platform {

class LegacyLibCtx {
 public:
  LegacyLibCtx() : ctx_(OSSL_LIB_CTX_new()) {
    if (!ctx_) return;
    default_ = OSSL_PROVIDER_load(ctx_, "default");
    legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
  }
  ~LegacyLibCtx() {
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    if (default_) OSSL_PROVIDER_unload(default_);
    OSSL_LIB_CTX_free(ctx_);
  }
  LegacyLibCtx(const LegacyLibCtx&) = delete;
  LegacyLibCtx& operator=(const LegacyLibCtx&) = delete;

  OSSL_LIB_CTX* get() const { return ctx_; }

 private:
  OSSL_LIB_CTX* ctx_;
  OSSL_PROVIDER* default_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
};

}  // namespace platform
