#include "keys/device_table.h"

#include <cstring>
#include <vector>

#include "codecs/json.h"
#include "frame/export_args.h"
#include "keys/skf_library.h"
#include "platform/win32/module.h"

namespace {

using GetDevListFn = int (*)(char* buffer, int* length);

// Copies a string member into a zeroed field; false when it does not fit
// with its terminator.  Reading a member that is not a string throws.
template <size_t N>
bool ReadMember(Json& row, const char* name, char (&field)[N]) {
  const std::string text = row[name].AsString();
  if (text.size() >= N) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

void Choose(const DeviceRecord& row) { g_prvKeyDecryptName = frame::FieldText(row.strPrvKeyDecryptFunctionName); }

}  // namespace

int ParseDeviceTableJson(const std::string& text) {
  try {
    Json root = Json::Parse(text.c_str());
    if (root.IsNull()) return 0;
    int count = 0;
    Json& caList = root["CAlist"];
    for (int i = 0; i < caList.Size(); ++i) {
      Json& devList = caList[i]["CAInfo"]["Devlist"];
      count += devList.Size();
      for (int j = 0; j < devList.Size(); ++j) {
        Json& element = devList[j];
        DeviceRecord row{};
        if (!ReadMember(element, "strCSPname", row.strCSPname) ||
            !ReadMember(element, "strDevNameType", row.strDevNameType) ||
            !ReadMember(element, "strDevname", row.strDevname) ||
            !ReadMember(element, "strPrvKeyDecryptFunctionName", row.strPrvKeyDecryptFunctionName) ||
            !ReadMember(element, "strSM2DLLname", row.strSM2DLLname)) {
          return -1;
        }
        g_deviceTable.push_back(row);
      }
    }
    return count;
  } catch (const Json::UnexpectedTokenException&) {
    return -1;
  } catch (const Json::BadConversionException&) {
    return -1;
  }
}

int LoadDeviceTable() {
  if (!g_deviceTable.empty()) return static_cast<int>(g_deviceTable.size());
  platform::ModuleHandle library(LoadLibraryA("PXRCA_DevInfo_DLL.dll"));
  if (!library) return -1;
  auto getDevList = platform::GetProc<GetDevListFn>(library.get(), "PXR_GetDevList");
  if (!getDevList) return -1;
  int length = 0;
  getDevList(nullptr, &length);
  if (length < 1) return -1;
  // Computed in size_t: the largest length the library can report still
  // leaves room for the terminator.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  getDevList(buffer.data(), &length);
  buffer.back() = '\0';
  const std::string text(buffer.data());
  const int result = ParseDeviceTableJson(text);
  library.reset();
  return result;
}

CString Sm2DllForCsp(CString& providerName) {
  if (providerName == "HaiTai Cryptographic Service Provider 20509") {
    providerName = "QOVA-HaiTai Cryptographic Service Provider";
  }
  LoadDeviceTable();
  for (const DeviceRecord& row : g_deviceTable) {
    if (providerName.str() == frame::FieldText(row.strCSPname)) {
      Choose(row);
      return frame::FieldText(row.strSM2DLLname);
    }
  }
  return "";
}

CString FindDllWithPresentDevice() {
  LoadDeviceTable();
  for (const DeviceRecord& row : g_deviceTable) {
    const std::string dll = frame::FieldText(row.strSM2DLLname);
    SkfLibrary library;
    if (library.Load(dll, {SkfFn::SKF_EnumDev}) != SkfLoad::kOk) continue;
    ULONG size = 0;
    const bool seesKey = library.fn().SKF_EnumDev(TRUE, nullptr, &size) == SAR_OK && size >= 3;
    library.Free();
    if (seesKey) {
      Choose(row);
      return dll;
    }
  }
  return "";
}

CString Sm2DllForDeviceName(const char* deviceName) {
  LoadDeviceTable();
  const CString name(deviceName);
  for (const DeviceRecord& row : g_deviceTable) {
    if (name.Find(frame::FieldText(row.strDevNameType).c_str()) >= 0) return frame::FieldText(row.strSM2DLLname);
  }
  return "";
}
