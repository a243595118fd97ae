#include "seals/seal_picture_library.h"

#include "codecs/json.h"
#include "platform/win32/module.h"

namespace {

constexpr char kLibrary[] = "QOVA_GMSEAL_DLL.dll";

}  // namespace

std::string PicdataOfReply(const CString& reply) {
  try {
    const Json root = Json::Parse(reply.GetString());
    for (const auto& [key, value] : root.GetObject()) {
      if (key == "picdata") return value->Type() == Json::kString ? value->GetString() : std::string();
    }
  } catch (const Json::UnexpectedTokenException&) {
  } catch (const Json::BadConversionException&) {
  }
  return {};
}

std::optional<std::string> SealPictureFromLibrary(const std::string& certSN) {
  CString reply;
  {
    platform::ModuleHandle library(LoadLibraryA(kLibrary));
    const auto read = platform::GetProc<ReadSealPicBase64FromKeyByCertSNFn>(library.get(), "ReadSealPicBase64FromKeyByCertSN");
    if (!read || read(certSN.c_str(), &reply) != 0) return std::nullopt;
  }
  return PicdataOfReply(reply);
}
