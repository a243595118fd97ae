// Any bytes as a stored seal container, as a plain body or as a BMP file:
// the reader and the record walk stay inside their inputs; what our writer
// stores opens again to the same plain body.  The first byte picks the form.
#include "seals/seal_container.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/little_endian.h"
#include "seals/open_seal.h"
#include "seals/seal_add_picture.h"
#include "seals/seal_format.h"
#include "seals/seal_ids.h"
#include "seals/seal_password.h"
#include "seals/seal_records.h"

namespace {

bool InBody(const BYTE* record, size_t size) {
  const BYTE* begin = g_sealBody.data();
  if (record < begin + seal::kFirstRecordAt || record >= begin + g_sealBody.size()) return false;
  return size <= g_sealBody.size() - static_cast<size_t>(record - begin);
}

// Every record of the open body, and the lookups on each.
void Walk() {
  for (const BYTE* r = FindSealRecord(0, 0, 0, 0, nullptr, g_sealBody); r;
       r = FindSealRecord(0, 0, 0, 0, r, g_sealBody)) {
    const WORD type = Le16(r + seal::kRecordTypeAt);
    if (type == seal::kTypeEnd || !InBody(r, Le32(r)) || Le32(r) < SealRecordMinSize(type)) std::abort();
    if (type == seal::kTypePicture) {
      CheckSealPassword(r, "password", 0);
      if (!FindSealPictureRecord(Le32(r + seal::kRecordIdAt), nullptr)) std::abort();
    }
  }
  const DWORD id = NewSealRecordId();
  if (id >> 31 || (!g_sealBody.empty() && (id < 2 || FindSealRecord(0, 0, id, 0, nullptr, g_sealBody)))) {
    std::abort();
  }
}

// Stores the open container and opens it again: the same plain body.
void RoundTrip() {
  const std::vector<BYTE> body = g_sealBody;
  std::vector<BYTE> stored;
  const int total = SerialiseSealContainer(stored);
  if (total <= 0 || static_cast<size_t>(total) != stored.size()) std::abort();
  DropOpenSeal();
  if (ParseSealContainer(stored.data(), total) != total || g_sealBody != body) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int form = data[0] % 3;
  // An allocation of exactly the input, so that a read past it is seen.
  const std::vector<BYTE> input(data + 1, data + size);
  DropOpenSeal();
  if (form == 0) {
    if (ParseSealContainer(input.data(), static_cast<int>(input.size())) > 0) {
      Walk();
      RoundTrip();
    }
  } else if (form == 1) {
    // A plain body with its size field fitted.
    std::vector<BYTE> body = input;
    if (body.size() >= seal::kFirstRecordAt) PutLe32(body.data(), static_cast<DWORD>(body.size()));
    const bool opens = body.size() >= seal::kFirstRecordAt && Le16(body.data() + seal::kBodyCountAt) >= 2;
    SealContainerHeader header{'L', 'A', 'E', 'S'};
    PutLe16(header.data() + seal::kVersionAt, seal::kVersion);
    g_sealHeader = header;
    g_sealBody = body;
    Walk();
    if (opens) RoundTrip();
  } else {
    const WORD flags = input.size() > 1 ? Le16(input.data()) : 0;
    const BYTE* record = AddSealPictureRecord(flags, "one", nullptr, "three", "four", 1, input.data(),
                                              static_cast<int>(input.size()), 3, 2);
    if ((record != nullptr) != (input.size() >= seal::kBmpHeadersSize)) std::abort();
    if (record) {
      Walk();
      RoundTrip();
      if (!FindSealPictureRecord(0, nullptr)) std::abort();
    }
  }
  DropOpenSeal();
  return 0;
}
