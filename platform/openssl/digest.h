// The digests of the RSA signatures: MD2, MD5, SHA-1 (and SHA-256, -384 and
// -512 for messages that peers sign with them), over several pieces, with
// the PKCS #1 DigestInfo of a result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/openssl/md2.h"
#include "platform/openssl/ossl_ptr.h"

namespace platform {

enum class HashKind { Md2, Md5, Sha1, Sha256, Sha384, Sha512 };

std::optional<HashKind> HashKindOfOid(std::string_view oid);
const char* HashOid(HashKind kind);

class Digest {
 public:
  explicit Digest(HashKind kind);  // throws std::bad_alloc when no context can be had
  HashKind kind() const { return kind_; }
  bool Update(std::span<const uint8_t> data);
  // The digest; the object takes no more data afterwards.
  std::optional<std::vector<uint8_t>> Final();

 private:
  HashKind kind_;
  std::variant<Md2, MdCtxPtr> state_;
};

std::optional<std::vector<uint8_t>> DigestOf(HashKind kind, std::span<const uint8_t> data);

// DER of DigestInfo { AlgorithmIdentifier { oid, NULL }, OCTET STRING digest }.
std::vector<uint8_t> DigestInfoDer(HashKind kind, std::span<const uint8_t> digest);

}  // namespace platform
