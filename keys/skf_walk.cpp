/*
 * Lists, opens and reads devices, applications and containers through a library's function table,
 * and walks them depth first. Run connects a device and hands it to WalkApplications, which opens
 * applications and hands each container list to WalkContainers; the callbacks fire on the way
 * down. All three share one SkfPlace, which holds the current names and handles. A Step from the
 * container callback travels back up and decides what stays open. Failures on one device,
 * application or container are passed over, not reported to the caller.
 */
#include "keys/skf_walk.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/error_codes.h"

namespace {

constexpr ULONG kContainerListBytes = 1024;
constexpr ULONG kCertificateBytes = 2048;
constexpr size_t kDevInfoBytes = 512;

}  // namespace

bool ListSkfDevices(const SkfFunctions& fn, std::vector<std::string>& names) {
  return ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumDev(TRUE, b, n); }, names);
}

SkfDevice ConnectSkfDevice(const SkfFunctions& fn, const std::string& name) {
  DEVHANDLE handle = nullptr;
  if (fn.SKF_ConnectDev(SkfText(name), &handle) != SAR_OK) return {};
  return SkfDevice(fn, handle);
}

bool ListSkfApplications(const SkfDevice& device, std::vector<std::string>& names) {
  const SkfFunctions& fn = device.fn();
  return ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumApplication(device.get(), b, n); }, names);
}

SkfApplication OpenSkfApplication(const SkfDevice& device, const std::string& name) {
  HAPPLICATION handle = nullptr;
  if (device.fn().SKF_OpenApplication(device.get(), SkfText(name), &handle) != SAR_OK) return {};
  return SkfApplication(device.fn(), handle);
}

bool ListSkfContainers(const SkfApplication& application, std::vector<std::string>& names) {
  std::array<char, kContainerListBytes> list{};
  ULONG size = kContainerListBytes;
  if (application.fn().SKF_EnumContainer(application.get(), list.data(), &size) != SAR_OK) return false;
  // size now holds what the library reported, so the real capacity goes along as a second bound: a
  // reported 1500 still reads at most 1024 bytes.
  names = SplitSkfNames(list.data(), size, list.size());
  return true;
}

SkfContainer OpenSkfContainer(const SkfApplication& application, const std::string& name) {
  HCONTAINER handle = nullptr;
  if (application.fn().SKF_OpenContainer(application.get(), SkfText(name), &handle) != SAR_OK) return {};
  return SkfContainer(application.fn(), handle);
}

std::optional<std::string> SkfDeviceSerial(const SkfDevice& device) {
  // Libraries may write more than the DEVINFO of the interface.
  union {
    DEVINFO info;
    std::array<BYTE, kDevInfoBytes> bytes;
  } block{};
  // Keeps the spare room real: the union must be at least as large as the structure whose address
  // goes to the library.
  static_assert(sizeof(DEVINFO) <= kDevInfoBytes);
  if (device.fn().SKF_GetDevInfo(device.get(), &block.info) != SAR_OK) return std::nullopt;
  const char* serial = block.info.SerialNumber;
  // A serial that fills the whole field has no NUL, so the length is capped at the field size.
  return std::string(serial, strnlen(serial, sizeof block.info.SerialNumber));
}

std::optional<std::vector<BYTE>> ExportSkfCertificate(const SkfContainer& container, BOOL signing) {
  std::vector<BYTE> der(kCertificateBytes, 0);
  ULONG length = kCertificateBytes;
  if (container.fn().SKF_ExportCertificate(container.get(), signing, der.data(), &length) != SAR_OK) {
    return std::nullopt;
  }
  // The library has overwritten length with its own figure. A reported 700 trims the buffer to 700
  // bytes; a reported 3000 is held at 2048, so no bytes beyond the export buffer are made up.
  der.resize(std::min(length, kCertificateBytes));
  return der;
}

bool SkfWalk::Run(const std::vector<std::string>& devices, SkfPlace& at) const {
  for (const std::string& name : devices) {
    // Lets the previous device go before the next one is connected; the assignment below alone
    // would connect the new one first. On the first pass it closes whatever the caller left in at.
    at.Close();
    at.deviceName = name;
    at.device = ConnectSkfDevice(fn_, name);
    if (!at.device) continue;
    // Runs before the applications are listed, so a device without a usable application is still
    // announced.
    if (onDevice) onDevice(at);
    if (WalkApplications(at)) return true;
  }
  at.Close();
  return false;
}

// True only when a container step said kStop. False covers a failed listing as well as a finished
// device, and Run goes on to the next device in both cases.
bool SkfWalk::WalkApplications(SkfPlace& at) const {
  std::vector<std::string> applications;
  if (!ListSkfApplications(at.device, applications)) return false;
  for (const std::string& name : applications) {
    at.applicationName = name;
    at.application = OpenSkfApplication(at.device, name);
    std::vector<std::string> containers;
    // The listing is tried only on an application that opened, because an empty handle has no
    // function table to call through.
    if (!at.application || !ListSkfContainers(at.application, containers)) {
      at.application.reset();
      if (applications_ == Applications::kFirst) return false;
      continue;
    }
    if (onApplication) onApplication(at);
    const Step step = WalkContainers(at, containers);
    if (step == Step::kStop) return true;
    at.application.reset();
    // Reached only by an application that opened and listed its containers. If A fails to open and
    // B and C work, kFirst has already given up at A, kFirstListed ends here after B, and kEvery
    // walks B and C.
    if (step == Step::kNextDevice || applications_ != Applications::kEvery) return false;
  }
  return false;
}

SkfWalk::Step SkfWalk::WalkContainers(SkfPlace& at, const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    at.containerName = name;
    at.container = OpenSkfContainer(at.application, name);
    // A container that does not open is skipped without a callback.
    if (!at.container) continue;
    const Step step = onContainer ? onContainer(at) : Step::kNext;
    // Must come before the reset below: returning here is what leaves the container open for the
    // caller of Run.
    if (step == Step::kStop) return step;
    at.container.reset();
    if (step == Step::kNextDevice) return step;
  }
  return Step::kNext;
}

int OpenFirstSkfApplication(const SkfFunctions& fn, SkfPlace& at) {
  at.Close();
  std::vector<std::string> devices, applications;
  if (!ListSkfDevices(fn, devices) || devices.empty()) return err::kEnumDevice;
  at.deviceName = devices.front();
  at.device = ConnectSkfDevice(fn, at.deviceName);
  // Only the first device is tried; a failure here does not move on to the second.
  if (!at.device) return err::kConnectDevice;
  if (!ListSkfApplications(at.device, applications) || applications.empty()) {
    // The device is already connected at this point, so it has to be closed to keep the promise
    // that an error leaves nothing open.
    at.Close();
    return err::kEnumApplication;
  }
  at.applicationName = applications.front();
  at.application = OpenSkfApplication(at.device, at.applicationName);
  if (!at.application) {
    at.Close();
    return err::kOpenApplication;
  }
  return 0;
}
