#include "sm2/session/session_open.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "keys/device_table.h"
#include "codecs/base64.h"
#include "frame/last_error.h"
#include "keys/skf_session.h"

namespace {

constexpr ULONG kContainerListSize = 1024;
constexpr ULONG kCertificateSize = 2048;

// The session's library, loaded in place of whatever was open.
int LoadSessionLibrary(const CString& file, std::initializer_list<SkfFn> needs) {
  g_skfSession.Close();
  if (file.IsEmpty() || g_skfSession.library.Load(file.str(), needs) != SkfLoad::kOk) {
    frame::SetLastError(err::kInitGmLibrary);
    return -1;
  }
  // Lookups by other exports while the session is open leave its copy alone.
  g_skfSession.prvKeyDecryptName = g_prvKeyDecryptName.str();
  return 0;
}

int Fail(int code) {
  g_skfSession.Close();
  frame::SetLastError(code);
  return -1;
}

bool ListDevices(std::vector<std::string>& devices) {
  const SkfFunctions& fn = g_skfSession.fn();
  return ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumDev(TRUE, b, n); }, devices) &&
         !devices.empty();
}

// Connects a device and opens its first application; false with both
// handles closed.
bool OpenDeviceAndFirstApplication(const std::string& device) {
  SkfSession& s = g_skfSession;
  std::vector<std::string> applications;
  if (s.fn().SKF_ConnectDev(SkfText(device), &s.device) != SAR_OK) s.device = nullptr;
  if (s.device && ListSkfNames([&](LPSTR b, ULONG* n) { return s.fn().SKF_EnumApplication(s.device, b, n); },
                               applications) &&
      !applications.empty() &&
      s.fn().SKF_OpenApplication(s.device, SkfText(applications.front()), &s.application) == SAR_OK &&
      s.application) {
    return true;
  }
  s.application = nullptr;
  s.CloseHandles();
  return false;
}

bool ListContainers(std::vector<std::string>& containers) {
  SkfSession& s = g_skfSession;
  std::vector<char> list(kContainerListSize, '\0');
  ULONG size = kContainerListSize;
  if (s.fn().SKF_EnumContainer(s.application, list.data(), &size) != SAR_OK) return false;
  containers = SplitSkfNames(list.data(), size, list.size());
  return true;
}

bool OpenContainer(const std::string& name) {
  SkfSession& s = g_skfSession;
  if (s.fn().SKF_OpenContainer(s.application, SkfText(name), &s.container) == SAR_OK && s.container) return true;
  s.container = nullptr;
  return false;
}

void CloseContainer() {
  SkfSession& s = g_skfSession;
  s.fn().SKF_CloseContainer(s.container);
  s.container = nullptr;
}

// True when the open container's certificate (of the session's key kind)
// has the Base64 text certB64.
bool ContainerHoldsCertificate(const std::string& certB64) {
  SkfSession& s = g_skfSession;
  std::vector<BYTE> cert(kCertificateSize, 0);
  ULONG length = kCertificateSize;
  if (s.fn().SKF_ExportCertificate(s.container, s.signKeyFlag, cert.data(), &length) != SAR_OK) return false;
  CBase64Coder coder;
  coder.Encode(cert.data(), std::min(length, kCertificateSize));
  return certB64 == std::string(coder.EncodedText(), coder.EncodedLength());
}

}  // namespace

int OpenSessionOnCertificate(const CertRecord& rec) {
  CString provider(rec.strCSPname);
  const CString file = Sm2DllForCsp(provider);
  if (LoadSessionLibrary(file, {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev,
                                SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication,
                                SkfFn::SKF_CloseApplication, SkfFn::SKF_VerifyPIN, SkfFn::SKF_EnumContainer,
                                SkfFn::SKF_OpenContainer, SkfFn::SKF_CloseContainer,
                                SkfFn::SKF_ExportCertificate}) != 0) {
    return -1;
  }
  std::vector<std::string> devices;
  if (!ListDevices(devices)) return Fail(err::kEnumDevice);

  SkfSession& s = g_skfSession;
  const std::string certB64(rec.strCertBase64, strnlen(rec.strCertBase64, sizeof rec.strCertBase64));
  for (const std::string& device : devices) {
    if (!OpenDeviceAndFirstApplication(device)) continue;
    std::vector<std::string> containers;
    if (ListContainers(containers)) {
      if (rec.certType == 1) s.signKeyFlag = FALSE;
      if (rec.certType == 2) s.signKeyFlag = TRUE;
      for (const std::string& name : containers) {
        if (!OpenContainer(name)) continue;
        if (ContainerHoldsCertificate(certB64)) return 0;
        CloseContainer();
      }
    }
    s.CloseHandles();
  }
  return Fail(err::kOpenContainer);
}

int OpenSessionOnFirstEccContainer() {
  const CString file = FindDllWithPresentDevice();
  if (LoadSessionLibrary(file, {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev,
                                SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication,
                                SkfFn::SKF_CloseApplication, SkfFn::SKF_EnumContainer, SkfFn::SKF_OpenContainer,
                                SkfFn::SKF_CloseContainer, SkfFn::SKF_GetContainerType}) != 0) {
    return -1;
  }
  std::vector<std::string> devices;
  if (!ListDevices(devices)) return Fail(err::kEnumDevice);

  SkfSession& s = g_skfSession;
  if (s.fn().SKF_ConnectDev(SkfText(devices.front()), &s.device) != SAR_OK || !s.device) {
    s.device = nullptr;
    return Fail(err::kConnectDevice);
  }
  std::vector<std::string> applications;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return s.fn().SKF_EnumApplication(s.device, b, n); }, applications) ||
      applications.empty()) {
    return Fail(err::kEnumApplication);
  }
  if (s.fn().SKF_OpenApplication(s.device, SkfText(applications.front()), &s.application) != SAR_OK ||
      !s.application) {
    s.application = nullptr;
    return Fail(err::kOpenApplication);
  }
  std::vector<std::string> containers;
  if (!ListContainers(containers)) {
    // The library stays loaded until a closing export frees it.
    s.CloseHandles();
    frame::SetLastError(err::kOpenApplication);
    return -1;
  }
  for (const std::string& name : containers) {
    if (!OpenContainer(name)) continue;
    ULONG type = 0;
    if (s.fn().SKF_GetContainerType(s.container, &type) == SAR_OK && type == SKF_CONTAINER_ECC) return 0;
    CloseContainer();
  }
  return Fail(err::kOpenContainer);
}
