// The software token's state readers on any bytes.  As a record file (in a
// memory folder): the record it reads saves and reads back the same, and
// its numbers and hexadecimal fields read within their texts.  As the SM2
// cipher DER: the first byte is the blob's room for cipher bytes, the blob
// (exactly that large) is filled within it, and its DER reads back the same.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/softskf/crypto.h"
#include "devices/softskf/store.h"
#include "fuzz/memory_folder.h"

namespace {

void Records(const uint8_t* data, size_t size) {
  const std::string path = PutMemoryFile("tokens/dev/app.rec", data, size);
  auto record = softskf::Record::Load(path);
  if (!record) std::abort();
  const std::string text = record->Serialized();
  if (text.size() > size + 1) std::abort();  // a last line may gain its newline
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const std::string key = line.substr(0, line.find('='));
    if (record->Hex(key).size() * 2 > record->Text(key).size()) std::abort();
    record->Number(key);
    at = end + 1;
  }
  if (!record->Save(path)) std::abort();
  auto again = softskf::Record::Load(path);
  if (!again || again->Serialized() != text) std::abort();
}

void CipherDer(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const size_t room = data[0];
  const softskf::Bytes der(data + 1, data + size);
  std::vector<uint8_t> buffer(SKF_ECC_CIPHER_OFFSET + room);
  auto* blob = reinterpret_cast<ECCCIPHERBLOB*>(buffer.data());
  if (!softskf::CipherBlobOfDer(der, room, blob)) return;
  if (blob->CipherLen > room || blob->CipherLen > der.size()) std::abort();
  const softskf::Bytes again = softskf::CipherDerOfBlob(blob, blob->CipherLen);
  std::vector<uint8_t> back(buffer.size());
  auto* blobBack = reinterpret_cast<ECCCIPHERBLOB*>(back.data());
  if (!softskf::CipherBlobOfDer(again, room, blobBack) ||
      std::memcmp(back.data(), buffer.data(), SKF_ECC_CIPHER_OFFSET + blob->CipherLen) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Records(data, size);
  CipherDer(data, size);
  return 0;
}
