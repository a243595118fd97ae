#include <algorithm>

#include "keys/device_table.h"
#include "keys/skf_walk.h"
#include "seals/seal_file_readers.h"
#include "seals/seal_format.h"

int ReadSealFileSkf(const char* devName, SealFileData& data) {
  return ReadSealFileSkfWith(Sm2DllForDeviceName(devName).str(), devName, data);
}

int ReadSealFileSkfWith(const std::string& library, const char* devName, SealFileData& data) {
  data.reset();
  SkfLibrary lib;  // declared first: it goes after the handles
  if (library.empty() ||
      lib.Load(library, {SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev, SkfFn::SKF_EnumApplication,
                         SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication, SkfFn::SKF_GetFileInfo,
                         SkfFn::SKF_ReadFile}) != SkfLoad::kOk) {
    return kSealNoLibrary;
  }
  const SkfDevice device = ConnectSkfDevice(lib.fn(), devName ? devName : "");
  if (!device) return kSealDeviceFailed;
  std::vector<std::string> applications;
  if (!ListSkfApplications(device, applications)) return kSealDeviceFailed;
  if (applications.empty()) return 0;
  const SkfApplication application = OpenSkfApplication(device, applications.front());
  if (!application) return kSealDeviceFailed;

  FILEATTRIBUTE info{};
  if (lib.fn().SKF_GetFileInfo(application.get(), SkfText(seal::kKeySealFileName), &info) != SAR_OK ||
      info.FileSize > kMaxSkfSealFile) {
    return kSealFileFailed;
  }
  std::vector<BYTE> block(info.FileSize + 1, 0);
  ULONG count = static_cast<ULONG>(block.size());
  if (lib.fn().SKF_ReadFile(application.get(), SkfText(seal::kKeySealFileName), 0, info.FileSize, block.data(), &count) !=
      SAR_OK) {
    return kSealFileFailed;
  }
  block.resize(std::min<size_t>(count, info.FileSize));
  data = std::move(block);
  return 0;
}
