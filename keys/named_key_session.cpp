#include "keys/named_key_session.h"

bool NamedKeySession::Open(const char* libraryName, const char* deviceName, const char* applicationName,
                           const char* containerName, std::initializer_list<SkfFn> needs) {
  Close();
  if (!libraryName || !deviceName || !applicationName) return false;
  // The PIN and file functions come with needs, by what each call does.
  if (library.Load(libraryName) != SkfLoad::kOk ||
      !library.Provides({SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev, SkfFn::SKF_OpenApplication,
                         SkfFn::SKF_CloseApplication, SkfFn::SKF_OpenContainer, SkfFn::SKF_GetContainerType,
                         SkfFn::SKF_CloseContainer, SkfFn::SKF_ExportPublicKey, SkfFn::SKF_DigestInit,
                         SkfFn::SKF_Digest, SkfFn::SKF_ECCSignData}) ||
      !library.Provides(needs)) {
    Close();
    return false;
  }
  device = ConnectSkfDevice(fn(), deviceName);
  if (device) application = OpenSkfApplication(device, applicationName);
  if (application && containerName) container = OpenSkfContainer(application, containerName);
  if (!application || (containerName && !container)) {
    Close();
    return false;
  }
  return true;
}
