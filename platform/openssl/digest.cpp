#include "platform/openssl/digest.h"

#include <new>

namespace platform {
namespace {

struct HashTraits {
  HashKind kind;
  const char* oid;
  // DigestInfo up to the digest's octets.
  std::vector<uint8_t> prefix;
};

const std::vector<HashTraits>& Table() {
  static const std::vector<HashTraits> table = {
      {HashKind::Md2, "1.2.840.113549.2.2",
       {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x02, 0x05, 0x00, 0x04, 0x10}},
      {HashKind::Md5, "1.2.840.113549.2.5",
       {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10}},
      {HashKind::Sha1, "1.3.14.3.2.26",
       {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14}},
      {HashKind::Sha256, "2.16.840.1.101.3.4.2.1",
       {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04,
        0x20}},
      {HashKind::Sha384, "2.16.840.1.101.3.4.2.2",
       {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04,
        0x30}},
      {HashKind::Sha512, "2.16.840.1.101.3.4.2.3",
       {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04,
        0x40}},
  };
  return table;
}

const HashTraits& TraitsOf(HashKind kind) {
  for (const auto& t : Table())
    if (t.kind == kind) return t;
  return Table().front();
}

const EVP_MD* EvpOf(HashKind kind) {
  switch (kind) {
    case HashKind::Md5:
      return EVP_md5();
    case HashKind::Sha256:
      return EVP_sha256();
    case HashKind::Sha384:
      return EVP_sha384();
    case HashKind::Sha512:
      return EVP_sha512();
    default:
      return EVP_sha1();
  }
}

}  // namespace

std::optional<HashKind> HashKindOfOid(std::string_view oid) {
  for (const auto& t : Table())
    if (oid == t.oid) return t.kind;
  return std::nullopt;
}

const char* HashOid(HashKind kind) { return TraitsOf(kind).oid; }

Digest::Digest(HashKind kind) : kind_(kind) {
  if (kind == HashKind::Md2) return;
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EvpOf(kind), nullptr) != 1) throw std::bad_alloc();
  state_ = std::move(ctx);
}

bool Digest::Update(std::span<const uint8_t> data) {
  if (auto* md2 = std::get_if<Md2>(&state_)) {
    md2->Update(data.data(), data.size());
    return true;
  }
  auto& ctx = std::get<MdCtxPtr>(state_);
  return ctx && EVP_DigestUpdate(ctx.get(), data.data(), data.size()) == 1;
}

std::optional<std::vector<uint8_t>> Digest::Final() {
  if (auto* md2 = std::get_if<Md2>(&state_)) {
    std::vector<uint8_t> out(Md2::kDigestSize);
    md2->Final(out.data());
    return out;
  }
  auto& ctx = std::get<MdCtxPtr>(state_);
  std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned len = 0;
  if (!ctx || EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1) return std::nullopt;
  ctx.reset();
  out.resize(len);
  return out;
}

std::optional<std::vector<uint8_t>> DigestOf(HashKind kind, std::span<const uint8_t> data) {
  Digest digest(kind);
  if (!digest.Update(data)) return std::nullopt;
  return digest.Final();
}

std::vector<uint8_t> DigestInfoDer(HashKind kind, std::span<const uint8_t> digest) {
  std::vector<uint8_t> out = TraitsOf(kind).prefix;
  out.insert(out.end(), digest.begin(), digest.end());
  return out;
}

}  // namespace platform
