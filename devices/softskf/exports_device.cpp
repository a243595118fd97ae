// Devices: listing, connection, information, random numbers, and the
// token's own device creation.
#include <cstring>

#include "devices/softskf/token.h"
#include "platform/os/file_bytes.h"

using namespace softskf;

namespace {

// Manages tokens, which are directories under TokensDir with a device record in each, and hands
// out device handles, device information and random bytes. A token exists when its name is valid
// and its record loads, a test that listing and connecting share. SoftSKF_InitDevice writes the
// record, and SKF_GetDevInfo loads it afresh on each call, so a token deleted after connecting is
// reported as removed.
bool DeviceExists(const std::string& name) {
  return ValidName(name) && Record::Load(DeviceRecordPath(name)).has_value();
}

// The field is zeroed and at most size - 1 bytes are copied, so the text always ends in a zero: a
// 32-byte field keeps 31 bytes. The size must be at least 1, or size - 1 would wrap round.
void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// The first argument is unnamed and ignored, so the same tokens are listed whatever it says.
SOFTSKF_EXPORT ULONG SKF_EnumDev(BOOL, LPSTR szNameList, ULONG* pulSize) {
  return RunExport("SKF_EnumDev", [&] {
    std::vector<std::string> names;
    for (const auto& name : SubDirs(TokensDir()))
      if (DeviceExists(name)) names.push_back(name);
    return CopyNameList(names, szNameList, pulSize);
  });
}

SOFTSKF_EXPORT ULONG SKF_ConnectDev(LPSTR szName, DEVHANDLE* phDev) {
  return RunExport("SKF_ConnectDev", [&]() -> ULONG {
    std::string name;
    if (!ArgText(szName, name) || !phDev) return SAR_INVALIDPARAMERR;
    if (!DeviceExists(name)) return SAR_DEVICE_REMOVED;
    auto device = std::make_shared<Device>();
    device->name = name;
    device->dir = DeviceDir(name);
    *phDev = AddObject(device);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_DisConnectDev(DEVHANDLE hDev) {
  return RunExport("SKF_DisConnectDev", [&] {
    return Find<Device>(hDev) && RemoveObject(hDev) ? SAR_OK : SAR_INVALIDHANDLEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_GetDevInfo(DEVHANDLE hDev, DEVINFO* pDevInfo) {
  return RunExport("SKF_GetDevInfo", [&]() -> ULONG {
    auto device = Find<Device>(hDev);
    if (!device) return SAR_INVALIDHANDLEERR;
    if (!pDevInfo) return SAR_INVALIDPARAMERR;
    auto record = Record::Load(DeviceRecordPath(device->name));
    if (!record) return SAR_DEVICE_REMOVED;
    // Zeroed first, so a field not set below reads as 0. The caller's structure is written only
    // once all is filled in.
    DEVINFO info{};
    info.Version = {1, 0};
    CopyText(info.Manufacturer, sizeof info.Manufacturer, "keysign");
    CopyText(info.Issuer, sizeof info.Issuer, "keysign software token");
    CopyText(info.Label, sizeof info.Label, record->Text("label"));
    CopyText(info.SerialNumber, sizeof info.SerialNumber, record->Text("serial"));
    info.HWVersion = {1, 0};
    info.FirmwareVersion = {1, 0};
    // The SM1 bits belong here because CbcForAlgorithm accepts those ids.
    info.AlgSymCap = SGD_SM1_ECB | SGD_SM1_CBC | SGD_SMS4_ECB | SGD_SMS4_CBC;
    info.AlgAsymCap = SGD_RSA | SGD_SM2_1 | SGD_SM2_3;
    info.AlgHashCap = SGD_SM3 | SGD_SHA1 | SGD_SHA256;
    // Both are a fixed 1048576 bytes, not a measure of the disk.
    info.TotalSpace = info.FreeSpace = 1u << 20;
    // The same figure as the longest plain text EncryptForBlob accepts.
    info.MaxECCBufferSize = SKF_ECC_CIPHER_BUFFER - SKF_ECC_CIPHER_OFFSET;
    info.MaxBufferSize = 1u << 20;
    *pDevInfo = info;
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_GenRandom(DEVHANDLE hDev, BYTE* pbRandom, ULONG ulRandomLen) {
  return RunExport("SKF_GenRandom", [&]() -> ULONG {
    if (!Find<Device>(hDev)) return SAR_INVALIDHANDLEERR;
    // A null buffer is allowed when the length is zero.
    if (!pbRandom && ulRandomLen) return SAR_INVALIDPARAMERR;
    return RandomBytes(pbRandom, ulRandomLen) ? SAR_OK : SAR_GENRANDERR;
  });
}

SOFTSKF_EXPORT ULONG SoftSKF_InitDevice(LPSTR szName, LPSTR szSerial, LPSTR szLabel) {
  return RunChange("SoftSKF_InitDevice", [&]() -> ULONG {
    std::string name, serial, label;
    if (!ArgText(szName, name) || !ArgText(szSerial, serial) || !ArgText(szLabel, label)) return SAR_INVALIDPARAMERR;
    // Serial and label may have up to 31 bytes each; 32 is refused, as is a newline in either.
    if (!ValidName(name) || serial.size() > 31 || label.size() > 31 ||
        serial.find('\n') != std::string::npos || label.find('\n') != std::string::npos) {
      return SAR_NAMELENERR;
    }
    if (IsDir(DeviceDir(name))) return SAR_FILE_ALREADY_EXIST;
    // Made before the directory, so a failure here leaves nothing on disk.
    const Bytes integrityKey = RandomBytes(32);
    if (integrityKey.empty()) return SAR_GENRANDERR;
    Record record;
    record.Set("serial", serial);
    record.Set("label", label);
    record.SetHex("integrity", integrityKey);
    if (!platform::MakePrivateDirs(DeviceDir(name)) || !record.Save(DeviceRecordPath(name))) {
      // A half-made directory would make the next attempt stop at SAR_FILE_ALREADY_EXIST.
      RemoveTree(DeviceDir(name));
      return SAR_WRITEFILEERR;
    }
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SoftSKF_DeleteDevice(LPSTR szName) {
  return RunChange("SoftSKF_DeleteDevice", [&]() -> ULONG {
    std::string name;
    if (!ArgText(szName, name) || !ValidName(name)) return SAR_INVALIDPARAMERR;
    // Tests the directory and not the record, so a token whose record no longer loads can still be
    // deleted.
    if (!IsDir(DeviceDir(name))) return SAR_DEVICE_REMOVED;
    return RemoveTree(DeviceDir(name)) ? SAR_OK : SAR_FILEERR;
  });
}

// Runs outside RunExport and returns the count itself, so the result must not be read as a SAR
// code.
SOFTSKF_EXPORT ULONG SoftSKF_OpenHandleCount(void) {
  return static_cast<ULONG>(OpenObjectCount());
}
