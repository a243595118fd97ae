// CheckCA and GetHTDevcsforfirstdev over the HaiTai device library.
#include "certs/hs_queries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/export_guard.h"
#include "keys/hs_device.h"
#include "keysign.h"

namespace {

constexpr const char* kHaiTaiReader = "Haitai HaiKey HID 0";
constexpr size_t kDsnBytes = 64;
constexpr size_t kCertBytes = 1024;
constexpr std::string_view kCaMark = "QOVA";

bool KeyPresent(const char* reader) {
  int state = 0;
  return hs::GetDevState(reader, &state) == hs::kOk && state == hs::kStatePresent;
}

std::string Dsn(HSDEVICE device) {
  BYTE buffer[kDsnBytes] = {};
  int length = 0;
  if (hs::ReadDSN(device, buffer, &length) != hs::kOk || length <= 0) return std::string();
  // The buffer's size, whatever length the library asked for.
  length = std::min(length, static_cast<int>(sizeof buffer));
  if (hs::ReadDSN(device, buffer, &length) != hs::kOk) return std::string();
  length = std::clamp(length, 0, static_cast<int>(sizeof buffer));
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

std::string SerialText(HSDEVICE device) {
  BYTE serial[8] = {};
  if (hs::GetSerial(device, serial) != hs::kOk) return std::string();
  std::string text;
  for (BYTE b : serial) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%x", b);
    text += hex;
  }
  return text;
}

// Whether the signature certificate of the first container of the key in
// that reader carries the mark.
bool ReaderHoldsCaCert(const char* reader) {
  if (!KeyPresent(reader)) return false;
  hs::Connection device(reader);
  if (!device.get()) return false;
  std::vector<std::string> containers;
  if (!hs::ContainerNames(device, containers) || containers.empty()) return false;
  const char* container = containers.front().c_str();
  BYTE cert[kCertBytes] = {};
  int certLength = sizeof cert;
  if (hs::ReadCert(device.get(), container, hs::kCertSign, cert, &certLength) != hs::kOk) return false;
  std::vector<BYTE> info(hs::kInfoBlockSize, 0);
  if (hs::GetCertInfo(device.get(), container, hs::kCertSign, cert, &certLength, info.data()) != hs::kOk) {
    return false;
  }
  const char* field = reinterpret_cast<const char*>(info.data()) + hs::kInfoIssuerOrg;
  return std::string_view(field, strnlen(field, hs::kInfoBlockSize - hs::kInfoIssuerOrg)) == kCaMark;
}

int CheckCaKeys() {
  std::vector<std::string> readers;
  if (!hs::ReaderNames(readers)) return -1;
  for (const std::string& reader : readers) {
    if (ReaderHoldsCaCert(reader.c_str())) return 0;
  }
  return -1;
}

}  // namespace

CString HaiTaiDeviceSerial() {
  if (!KeyPresent(kHaiTaiReader)) return CString();
  hs::Connection device(kHaiTaiReader);
  if (!device.get()) return CString();
  std::string serial = Dsn(device.get());
  if (serial.empty()) serial = SerialText(device.get());
  return CString(serial);
}

extern "C" KEYSIGN_API int CheckCA(void) {
  return frame::GuardedOwnResult(-1, [] { return CheckCaKeys(); });
}

extern "C" KEYSIGN_API int GetHTDevcsforfirstdev(CString& out) {
  return frame::GuardedOwnResult(-1, [&] {
    out = HaiTaiDeviceSerial();
    return out.IsEmpty() ? -1 : 0;
  });
}
