// MD2 (RFC 1319), which the crypto library here does not offer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class Md2 {
 public:
  static constexpr size_t kDigestSize = 16;

  void Update(const uint8_t* data, size_t len);
  // Writes the digest and starts over.
  void Final(uint8_t digest[kDigestSize]);

 private:
  void Block(const uint8_t block[16]);

  uint8_t state_[48] = {};
  uint8_t checksum_[16] = {};
  uint8_t buffer_[16] = {};
  size_t buffered_ = 0;
};

}  // namespace platform
