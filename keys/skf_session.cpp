#include "keys/skf_session.h"

void SkfSession::CloseHandles() {
  if (container) fn().SKF_CloseContainer(container);
  container = nullptr;
  if (application) fn().SKF_CloseApplication(application);
  application = nullptr;
  if (device) fn().SKF_DisConnectDev(device);
  device = nullptr;
}

void SkfSession::Close() {
  if (!loaded()) return;
  CloseHandles();
  library.Free();
  prvKeyDecryptName.clear();
}
