#include <algorithm>
#include <cctype>
#include <cstring>

#include "codecs/little_endian.h"
#include "keys/hs_device.h"
#include "seals/seal_file_readers.h"

namespace {

constexpr size_t kContainerListBytes = 1024;
constexpr int kCertificateBytes = 2048;

bool KeyPresent(const std::string& reader) {
  int state = 0;
  return hs::GetDevState(reader.c_str(), &state) == hs::kOk && state == hs::kStatePresent;
}

// The certificate of that type in the container has the serial number id.
bool CertificateHasId(const hs::Connection& device, const std::string& container, int certType,
                      const std::string& id) {
  std::vector<BYTE> cert(kCertificateBytes, 0), info(hs::kInfoBlockSize, 0);
  int length = kCertificateBytes;
  if (hs::GetCertInfo(device.get(), container.c_str(), certType, cert.data(), &length, info.data()) != hs::kOk) {
    return false;
  }
  const char* serial = reinterpret_cast<const char*>(info.data() + hs::kInfoSerial);
  return std::string(serial, strnlen(serial, hs::kInfoFieldSize)) == id;
}

bool KeyHoldsCertificate(const hs::Connection& device, const std::string& id) {
  std::vector<std::string> containers;
  if (!hs::ContainerNames(device, containers, kContainerListBytes)) return false;
  return std::any_of(containers.begin(), containers.end(), [&](const std::string& container) {
    return CertificateHasId(device, container, hs::kCertSign, id) ||
           CertificateHasId(device, container, hs::kCertEncrypt, id);
  });
}

// Device file 0x40 of the chosen key: the length word, then the bytes.
int ReadSealFile(const hs::Connection& device, SealFileData& data) {
  BYTE word[4] = {};
  int length = sizeof word;
  if (hs::ReadFile(device.get(), hs::kFileSeal, 0, word, &length) != hs::kOk || length != sizeof word) {
    return kSealNoHaiTaiKey;
  }
  const uint32_t n = Le32(word);
  if (n == 0 || n >= kHaiTaiSealLimit) return kSealNoHaiTaiKey;
  std::vector<BYTE> block(n + 1, 0);
  int count = static_cast<int>(n);
  if (hs::ReadFile(device.get(), hs::kFileSeal, sizeof word, block.data(), &count) != hs::kOk || count < 0 ||
      static_cast<uint32_t>(count) > n) {
    return kSealNoHaiTaiKey;
  }
  block.resize(static_cast<size_t>(count));
  data = std::move(block);
  return 0;
}

// The seal file of the first present key that chosen() accepts.
template <typename Choice>
int ReadFromChosenKey(SealFileData& data, Choice chosen) {
  data.reset();
  std::vector<std::string> readers;
  if (!hs::ReaderNames(readers)) return kSealFileFailed;
  for (const std::string& reader : readers) {
    if (!KeyPresent(reader)) continue;
    hs::Connection device(reader.c_str());
    if (device && chosen(reader, device)) return ReadSealFile(device, data);
  }
  return kSealNoHaiTaiKey;
}

}  // namespace

int ReadSealFileHaiTaiByCert(const char* certId, SealFileData& data) {
  std::string id = certId ? certId : "";
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ReadFromChosenKey(data, [&](const std::string&, const hs::Connection& device) {
    return KeyHoldsCertificate(device, id);
  });
}

int ReadSealFileHaiTaiByReader(const char* readerName, SealFileData& data) {
  const std::string wanted = readerName ? readerName : "";
  return ReadFromChosenKey(data, [&](const std::string& reader, const hs::Connection&) { return reader == wanted; });
}
