#include "keys/skf_file.h"

std::optional<SkfFileCopy> ReadSkfFile(const SkfApplication& application, const std::string& name) {
  const SkfFunctions& fn = application.fn();
  FILEATTRIBUTE attr{};
  if (fn.SKF_GetFileInfo(application.get(), SkfText(name), &attr) != SAR_OK || attr.FileSize > kMaxSkfFileCopy) {
    return std::nullopt;
  }
  SkfFileCopy copy;
  copy.size = attr.FileSize;
  copy.readRights = attr.ReadRights;
  copy.writeRights = attr.WriteRights;
  copy.bytes.assign(attr.FileSize, 0);
  ULONG length = attr.FileSize;
  if (attr.FileSize > 0 &&
      (fn.SKF_ReadFile(application.get(), SkfText(name), 0, attr.FileSize, copy.bytes.data(), &length) != SAR_OK ||
       length > attr.FileSize)) {
    return std::nullopt;
  }
  copy.bytes.resize(length);
  return copy;
}

ULONG WriteSkfFile(const SkfApplication& application, const std::string& name, const SkfFileCopy& copy) {
  const SkfFunctions& fn = application.fn();
  ULONG rv = fn.SKF_CreateFile(application.get(), SkfText(name), copy.size, copy.readRights, copy.writeRights);
  if (rv != SAR_OK || copy.bytes.empty()) return rv;
  return fn.SKF_WriteFile(application.get(), SkfText(name), 0, const_cast<BYTE*>(copy.bytes.data()),
                          static_cast<ULONG>(copy.bytes.size()));
}
