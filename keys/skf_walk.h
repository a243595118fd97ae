// The device -> application -> container walk over the keys of one loaded
// SKF library, with owning handles: a connected device, an open
// application, an open container, each closed through the library's
// functions when its owner lets it go.
//
// How callers use it:
//
//   std::vector<std::string> devices;
//   if (!ListSkfDevices(lib.fn(), devices)) ...  // no list
//   SkfWalk walk(lib.fn(), SkfWalk::Applications::kEvery);
//   walk.onDevice = [&](SkfPlace& at) { serial = SkfDeviceSerial(at.device); };
//   walk.onContainer = [&](SkfPlace& at) {
//     if (auto der = ExportSkfCertificate(at.container, TRUE)) ...
//     return SkfWalk::Step::kNext;                  // or kNextDevice, kStop
//   };
//   SkfPlace at;
//   if (walk.Run(devices, at)) ...  // stopped: at holds device, application and container open
//
// - Devices are walked in the order of the list, containers in the order
//   the application lists them.  Applications: every one that opens and
//   lists its containers (kEvery), only the first one of the device, whose
//   failure passes the device over (kFirst), or the first one that opens and
//   lists its containers (kFirstListed).
// - A handle keeps a pointer to its library's function table: the library
//   must outlive it and stay where it is.  A handle moves but does not copy.
// - Open succeeds only with SAR_OK and a handle that is not null.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys/skf_library.h"

template <typename Handle, auto Close>
class SkfHandle {
 public:
  SkfHandle() = default;
  SkfHandle(const SkfFunctions& fn, Handle handle) : fn_(&fn), handle_(handle) {}
  ~SkfHandle() { reset(); }
  SkfHandle(SkfHandle&& other) noexcept : fn_(other.fn_), handle_(std::exchange(other.handle_, nullptr)) {}
  SkfHandle& operator=(SkfHandle&& other) noexcept {
    if (this != &other) {
      reset();
      fn_ = other.fn_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  SkfHandle(const SkfHandle&) = delete;
  SkfHandle& operator=(const SkfHandle&) = delete;

  // Closes the handle (when one is held).
  void reset() {
    if (handle_) (fn_->*Close)(handle_);
    handle_ = nullptr;
  }
  // Forgets the handle without calling its library.
  void release() { handle_ = nullptr; }
  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // The table of the library the handle belongs to; only while one is held.
  const SkfFunctions& fn() const { return *fn_; }

 private:
  const SkfFunctions* fn_ = nullptr;
  Handle handle_ = nullptr;
};

using SkfDevice = SkfHandle<DEVHANDLE, &SkfFunctions::SKF_DisConnectDev>;
using SkfApplication = SkfHandle<HAPPLICATION, &SkfFunctions::SKF_CloseApplication>;
using SkfContainer = SkfHandle<HCONTAINER, &SkfFunctions::SKF_CloseContainer>;
// A digest, session key or other handle of SKF_CloseHandle.
using SkfObject = SkfHandle<HANDLE, &SkfFunctions::SKF_CloseHandle>;

// The names of the present devices (SKF_EnumDev with the size first);
// false when the list cannot be had.
bool ListSkfDevices(const SkfFunctions& fn, std::vector<std::string>& names);
SkfDevice ConnectSkfDevice(const SkfFunctions& fn, const std::string& name);
// The application names (SKF_EnumApplication with the size first).
bool ListSkfApplications(const SkfDevice& device, std::vector<std::string>& names);
SkfApplication OpenSkfApplication(const SkfDevice& device, const std::string& name);
// The container names, listed in one call into 1024 zeroed bytes.
bool ListSkfContainers(const SkfApplication& application, std::vector<std::string>& names);
SkfContainer OpenSkfContainer(const SkfApplication& application, const std::string& name);

// The SerialNumber of the device's DEVINFO (read into 512 zeroed bytes);
// nullopt when it cannot be read.
std::optional<std::string> SkfDeviceSerial(const SkfDevice& device);
// The DER of the container's signing (TRUE) or encryption (FALSE)
// certificate, exported into 2048 zeroed bytes; nullopt when the export
// fails.
std::optional<std::vector<BYTE>> ExportSkfCertificate(const SkfContainer& container, BOOL signing);

// Where a walk stands: the names it reached and the handles it holds.
struct SkfPlace {
  std::string deviceName, applicationName, containerName;
  SkfDevice device;
  SkfApplication application;
  SkfContainer container;

  // Closes container, application and device, in that order.
  void Close() {
    container.reset();
    application.reset();
    device.reset();
  }
};

class SkfWalk {
 public:
  enum class Applications { kEvery, kFirst, kFirstListed };
  // What the container step tells the walk: the next container, the next
  // device, or stop here with everything open.
  enum class Step { kNext, kNextDevice, kStop };

  SkfWalk(const SkfFunctions& fn, Applications applications) : fn_(fn), applications_(applications) {}

  std::function<void(SkfPlace&)> onDevice;       // a device is connected
  std::function<void(SkfPlace&)> onApplication;  // an application is open, its containers listed
  std::function<Step(SkfPlace&)> onContainer;    // a container is open

  // Walks the devices; true when a container step said kStop (at then holds
  // that device, application and container open), false after the whole
  // walk with nothing open.
  bool Run(const std::vector<std::string>& devices, SkfPlace& at) const;

 private:
  bool WalkApplications(SkfPlace& at) const;
  Step WalkContainers(SkfPlace& at, const std::vector<std::string>& names) const;

  const SkfFunctions& fn_;
  Applications applications_;
};

// The first-only walk of the short sessions: the first present device and
// its first application.  0 with both open in at; else, with nothing open,
// err::kEnumDevice (no device list, or an empty one), err::kConnectDevice,
// err::kEnumApplication (no application list, or an empty one) or
// err::kOpenApplication.
int OpenFirstSkfApplication(const SkfFunctions& fn, SkfPlace& at);
