// Applications, their PINs and their files.
#include <cstring>

#include "devices/softskf/pin.h"
#include "devices/softskf/token.h"
#include "platform/os/file_bytes.h"

using namespace softskf;

namespace {

constexpr ULONG kMaxFileSize = 1u << 20;

std::string FileDir(const Application& app, const std::string& name) { return FilesDir(app) + "/" + name; }

// Whether the rights let the application's current login through.
bool Allowed(const Application& app, ULONG rights) {
  if (rights == SECURE_ANYONE_ACCOUNT) return true;
  return ((rights & SECURE_USER_ACCOUNT) && app.userLoggedIn) || ((rights & SECURE_ADM_ACCOUNT) && app.adminLoggedIn);
}

struct FileEntry {
  ULONG size = 0, readRights = 0, writeRights = 0;
};

std::optional<FileEntry> LoadFile(const Application& app, const std::string& name) {
  if (!ValidName(name, 31)) return std::nullopt;
  auto record = Record::Load(FileDir(app, name) + "/attr.rec");
  if (!record) return std::nullopt;
  return FileEntry{record->Number("size"), record->Number("read"), record->Number("write")};
}

}  // namespace

SOFTSKF_EXPORT ULONG SKF_EnumApplication(DEVHANDLE hDev, LPSTR szAppName, ULONG* pulSize) {
  return RunExport("SKF_EnumApplication", [&]() -> ULONG {
    auto device = Find<Device>(hDev);
    if (!device) return SAR_INVALIDHANDLEERR;
    std::vector<std::string> names;
    for (const auto& name : SubDirs(device->dir))
      if (Record::Load(device->dir + "/" + name + "/app.rec")) names.push_back(name);
    return CopyNameList(names, szAppName, pulSize);
  });
}

SOFTSKF_EXPORT ULONG SKF_CreateApplication(DEVHANDLE hDev, LPSTR szAppName, LPSTR szAdminPin,
                                           ULONG dwAdminPinRetryCount, LPSTR szUserPin, ULONG dwUserPinRetryCount,
                                           ULONG dwCreateFileRights, HAPPLICATION* phApplication) {
  return RunChange("SKF_CreateApplication", [&]() -> ULONG {
    auto device = Find<Device>(hDev);
    if (!device) return SAR_INVALIDHANDLEERR;
    std::string name;
    std::string_view adminPin, userPin;
    if (!ArgText(szAppName, name) || !ArgText(szAdminPin, adminPin) || !ArgText(szUserPin, userPin) ||
        !phApplication) {
      return SAR_INVALIDPARAMERR;
    }
    if (!ValidName(name, 31)) return SAR_APPLICATION_NAME_INVALID;
    auto app = std::make_shared<Application>();
    app->device = device;
    app->name = name;
    app->dir = device->dir + "/" + name;
    if (IsDir(app->dir)) return SAR_APPLICATION_EXISTS;
    Record record;
    ULONG rv = InitPins(record, adminPin, dwAdminPinRetryCount, userPin, dwUserPinRetryCount);
    if (rv != SAR_OK) return rv;
    record.SetNumber("createFileRights", dwCreateFileRights);
    if (!platform::MakePrivateDirs(ContainersDir(*app)) || !platform::MakePrivateDirs(FilesDir(*app)) ||
        !SaveAppRecord(*app, record)) {
      RemoveTree(app->dir);
      return SAR_WRITEFILEERR;
    }
    *phApplication = AddObject(app);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_OpenApplication(DEVHANDLE hDev, LPSTR szAppName, HAPPLICATION* phApplication) {
  return RunExport("SKF_OpenApplication", [&]() -> ULONG {
    auto device = Find<Device>(hDev);
    if (!device) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szAppName, name) || !phApplication) return SAR_INVALIDPARAMERR;
    auto app = std::make_shared<Application>();
    app->device = device;
    app->name = name;
    app->dir = device->dir + "/" + name;
    if (!ValidName(name, 31) || !Record::Load(AppRecordPath(*app))) return SAR_APPLICATION_NOT_EXISTS;
    *phApplication = AddObject(app);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_CloseApplication(HAPPLICATION hApplication) {
  return RunExport("SKF_CloseApplication", [&] {
    return Find<Application>(hApplication) && RemoveObject(hApplication) ? SAR_OK : SAR_INVALIDHANDLEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_VerifyPIN(HAPPLICATION hApplication, ULONG ulPINType, LPSTR szPIN, ULONG* pulRetryCount) {
  return RunChange("SKF_VerifyPIN", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string_view pin;
    if (!ArgText(szPIN, pin)) return SAR_INVALIDPARAMERR;
    return VerifyPin(*app, ulPINType, pin, pulRetryCount);
  });
}

SOFTSKF_EXPORT ULONG SKF_ChangePIN(HAPPLICATION hApplication, ULONG ulPINType, LPSTR szOldPin, LPSTR szNewPin,
                                   ULONG* pulRetryCount) {
  return RunChange("SKF_ChangePIN", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string_view oldPin, newPin;
    if (!ArgText(szOldPin, oldPin) || !ArgText(szNewPin, newPin)) return SAR_INVALIDPARAMERR;
    return ChangePin(*app, ulPINType, oldPin, newPin, pulRetryCount);
  });
}

SOFTSKF_EXPORT ULONG SKF_GetPINInfo(HAPPLICATION hApplication, ULONG ulPINType, ULONG* pulMaxRetryCount,
                                    ULONG* pulRemainRetryCount, BOOL* pbDefaultPin) {
  return RunExport("SKF_GetPINInfo", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    if (pbDefaultPin) *pbDefaultPin = FALSE;
    return PinInfo(*app, ulPINType, pulMaxRetryCount, pulRemainRetryCount);
  });
}

SOFTSKF_EXPORT ULONG SKF_CreateFile(HAPPLICATION hApplication, LPSTR szFileName, ULONG ulFileSize,
                                    ULONG ulReadRights, ULONG ulWriteRights) {
  return RunChange("SKF_CreateFile", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szFileName, name)) return SAR_INVALIDPARAMERR;
    if (!ValidName(name, 31)) return SAR_NAMELENERR;
    if (IsDir(FileDir(*app, name))) return SAR_FILE_ALREADY_EXIST;
    Record appRecord;
    if (ULONG rv = LoadAppRecord(*app, appRecord); rv != SAR_OK) return rv;
    if (!Allowed(*app, appRecord.Number("createFileRights"))) return SAR_USER_NOT_LOGGED_IN;
    if (ulFileSize > kMaxFileSize) return SAR_NO_ROOM;
    Record attr;
    attr.SetNumber("size", ulFileSize);
    attr.SetNumber("read", ulReadRights);
    attr.SetNumber("write", ulWriteRights);
    const std::string dir = FileDir(*app, name);
    if (!platform::MakePrivateDirs(dir) || !WriteBytes(dir + "/content", Bytes(ulFileSize, 0)) || !attr.Save(dir + "/attr.rec")) {
      RemoveTree(dir);
      return SAR_WRITEFILEERR;
    }
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_DeleteFile(HAPPLICATION hApplication, LPSTR szFileName) {
  return RunChange("SKF_DeleteFile", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szFileName, name)) return SAR_INVALIDPARAMERR;
    auto file = LoadFile(*app, name);
    if (!file) return SAR_FILE_NOT_EXIST;
    if (!Allowed(*app, file->writeRights)) return SAR_USER_NOT_LOGGED_IN;
    return RemoveTree(FileDir(*app, name)) ? SAR_OK : SAR_FILEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_EnumFiles(HAPPLICATION hApplication, LPSTR szFileList, ULONG* pulSize) {
  return RunExport("SKF_EnumFiles", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::vector<std::string> names;
    for (const auto& name : SubDirs(FilesDir(*app)))
      if (LoadFile(*app, name)) names.push_back(name);
    return CopyNameList(names, szFileList, pulSize);
  });
}

SOFTSKF_EXPORT ULONG SKF_GetFileInfo(HAPPLICATION hApplication, LPSTR szFileName, FILEATTRIBUTE* pFileInfo) {
  return RunExport("SKF_GetFileInfo", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szFileName, name) || !pFileInfo) return SAR_INVALIDPARAMERR;
    auto file = LoadFile(*app, name);
    if (!file) return SAR_FILE_NOT_EXIST;
    FILEATTRIBUTE info{};
    std::memcpy(info.FileName, name.data(), name.size());
    info.FileSize = file->size;
    info.ReadRights = file->readRights;
    info.WriteRights = file->writeRights;
    *pFileInfo = info;
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_ReadFile(HAPPLICATION hApplication, LPSTR szFileName, ULONG ulOffset, ULONG ulSize,
                                  BYTE* pbOutData, ULONG* pulOutLen) {
  return RunExport("SKF_ReadFile", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szFileName, name) || !pulOutLen) return SAR_INVALIDPARAMERR;
    auto file = LoadFile(*app, name);
    if (!file) return SAR_FILE_NOT_EXIST;
    if (!Allowed(*app, file->readRights)) return SAR_USER_NOT_LOGGED_IN;
    auto content = ReadBytes(FileDir(*app, name) + "/content");
    if (!content) return SAR_READFILEERR;
    if (ulOffset > content->size()) return SAR_INDATALENERR;
    const size_t n = std::min<size_t>(ulSize, content->size() - ulOffset);
    return CopyOut(content->data() + ulOffset, n, pbOutData, pulOutLen);
  });
}

SOFTSKF_EXPORT ULONG SKF_WriteFile(HAPPLICATION hApplication, LPSTR szFileName, ULONG ulOffset, BYTE* pbData,
                                   ULONG ulSize) {
  return RunChange("SKF_WriteFile", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szFileName, name) || (!pbData && ulSize)) return SAR_INVALIDPARAMERR;
    auto file = LoadFile(*app, name);
    if (!file) return SAR_FILE_NOT_EXIST;
    if (!Allowed(*app, file->writeRights)) return SAR_USER_NOT_LOGGED_IN;
    if (ulOffset > file->size || ulSize > file->size - ulOffset) return SAR_INDATALENERR;
    const std::string path = FileDir(*app, name) + "/content";
    auto content = ReadBytes(path);
    if (!content) return SAR_READFILEERR;
    content->resize(file->size);
    if (ulSize) std::memcpy(content->data() + ulOffset, pbData, ulSize);
    return WriteBytes(path, *content) ? SAR_OK : SAR_WRITEFILEERR;
  });
}
