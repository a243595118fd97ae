// Any bytes as the HaiTai stand-in's state files (in a memory folder): a
// reader's reader.conf reads to a configuration that saves and reads back
// the same, its PIN hash checks without crashing (up to 1000 iterations;
// the count is the file's), a container's flags read as a number of their
// first line, and a certificate file fills the information block with ten
// terminated texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/hskey/hs_crypto.h"
#include "devices/hskey/hs_store.h"
#include "fuzz/memory_folder.h"

namespace {

bool Same(const hsstub::ReaderConfig& a, const hsstub::ReaderConfig& b) {
  return a.state == b.state && a.retries == b.retries && a.maxRetries == b.maxRetries && a.pinHash == b.pinHash;
}

void Reader(const uint8_t* data, size_t size) {
  PutMemoryFile("hs/r/reader.conf", data, size);
  const std::string dir = hsstub::ReaderDir("r");
  auto config = hsstub::LoadReader(dir);
  if (!config) return;
  if (config->pinHash.empty() || config->pinHash.size() > size) std::abort();
  if (!hsstub::SaveReader(dir, *config)) std::abort();
  auto again = hsstub::LoadReader(dir);
  if (!again || !Same(*again, *config)) std::abort();
  int iterations = 0;
  if (std::sscanf(config->pinHash.c_str(), "pbkdf2-sha256:%d:", &iterations) == 1 && iterations <= 1000) {
    hsstub::PinMatches("123456", config->pinHash);
  }
}

void Flags(const uint8_t* data, size_t size) {
  PutMemoryFile("hs/r/containers/c/flags", data, size);
  auto flags = hsstub::LoadFlags(hsstub::ContainerDir(hsstub::ReaderDir("r"), "c"));
  if (flags && (*flags < 0 || *flags > 0xFFFF)) std::abort();
}

void CertInfo(const uint8_t* data, size_t size) {
  const hsstub::Bytes der(reinterpret_cast<const char*>(data), size);
  BYTE info[2560];
  std::memset(info, 0xAA, sizeof info);
  if (!hsstub::FillCertInfo(der, info)) return;
  if (!hsstub::IsCertificate(der)) std::abort();
  for (size_t field = 0; field < 10; ++field)
    if (!std::memchr(info + field * 256, '\0', 256)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader(data, size);
  Flags(data, size);
  CertInfo(data, size);
  return 0;
}
