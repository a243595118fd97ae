/*
 * Signs and verifies RSA PKCS #1 v1.5 over a digest the caller has already computed. Both
 * directions build the same DigestInfo with DigestInfoDer and take their context from RsaCtx,
 * which gives null for a null or non-RSA key, so one test of the context covers both cases.
 */
#include "platform/openssl/rsa_pkcs1.h"

#include <openssl/rsa.h>

#include <algorithm>

namespace platform {
namespace {

PkeyCtxPtr RsaCtx(EVP_PKEY* key) {
  if (!IsRsaKey(key)) return nullptr;
  return PkeyCtxPtr(EVP_PKEY_CTX_new(key, nullptr));
}

}  // namespace

bool IsRsaKey(EVP_PKEY* key) { return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA; }

std::optional<std::vector<uint8_t>> RsaPkcs1Sign(EVP_PKEY* key, HashKind kind, std::span<const uint8_t> digest) {
  PkeyCtxPtr ctx = RsaCtx(key);
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
    return std::nullopt;
  }
  const std::vector<uint8_t> info = DigestInfoDer(kind, digest);
  size_t len = 0;
  // With a null buffer this call only reports the room needed; the second call writes the
  // signature and sets len to its true length, hence the resize.
  if (EVP_PKEY_sign(ctx.get(), nullptr, &len, info.data(), info.size()) != 1) return std::nullopt;
  std::vector<uint8_t> sig(len);
  if (EVP_PKEY_sign(ctx.get(), sig.data(), &len, info.data(), info.size()) != 1) return std::nullopt;
  sig.resize(len);
  return sig;
}

bool RsaPkcs1Verify(EVP_PKEY* key, HashKind kind, std::span<const uint8_t> digest, std::span<const uint8_t> sig) {
  PkeyCtxPtr ctx = RsaCtx(key);
  if (!ctx || sig.empty() || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
    return false;
  }
  std::vector<uint8_t> recovered(static_cast<size_t>(EVP_PKEY_get_size(key)));
  size_t len = recovered.size();
  if (EVP_PKEY_verify_recover(ctx.get(), recovered.data(), &len, sig.data(), sig.size()) != 1) return false;
  recovered.resize(len);
  // The whole recovered block must match, so another hash's DigestInfo or a different length
  // fails.
  return recovered == DigestInfoDer(kind, digest);
}

}  // namespace platform
