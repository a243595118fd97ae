// Any text as the seal-picture library's reply: the "picdata" it gives is
// no longer than the reply and, put back into a reply of its own, comes out
// the same.  Put into the certificate-and-seal list as the picture (and as
// the library name, both kept as written) beside the reply's ASCII bytes as
// plain text in the other members (texts read from certificates, which
// convert to whole GBK characters), the list is JSON that parses and keeps
// the picture.
#include <cstdlib>
#include <string>

#include "codecs/json.h"
#include "seals/cert_seal_json.h"
#include "seals/seal_picture_library.h"

namespace {

const Json* Member(const Json& object, const char* name) {
  for (const auto& [key, value] : object.GetObject())
    if (key == name) return value.get();
  return nullptr;
}

void CheckList(const std::string& picture, const std::string& plain) {
  CertSealRecord rec{picture, plain, plain, plain, plain, "0a", "SM2", "2", plain, plain, picture, {picture}};
  for (const std::string& text : {CertSealListToJson({rec}), CertSealListToJsonWithSeals({rec})}) {
    try {
      const Json root = Json::Parse(text.c_str());
      const Json* list = Member(root, "CertAndSeallist");
      if (!list || list->Size() != 1) std::abort();
      const Json* image = Member(*list->GetArray()[0], "strSealimage");
      if (!image) std::abort();
      const Json& seal = image->Type() == Json::kArray ? *Member(*image->GetArray()[0], "sealBase64") : *image;
      if (seal.GetString() != picture) std::abort();
    } catch (const Json::UnexpectedTokenException&) {
      std::abort();
    } catch (const Json::BadConversionException&) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string picture = PicdataOfReply(reply.c_str());
  if (picture.size() > size) std::abort();
  if (!picture.empty() && PicdataOfReply(("{\"picdata\":\"" + picture + "\"}").c_str()) != picture) std::abort();
  std::string plain;
  for (char c : reply)
    if (c > 0) plain += c;
  CheckList(picture, plain);
  return 0;
}
