/*
 * Handles go before the library in each path that calls it, because closing them runs through the
 * library's function table.
 */
#include "keys/skf_session.h"

void SkfSession::CloseHandles() {
  container.reset();
  application.reset();
  device.reset();
}

void SkfSession::Take(SkfPlace& at) {
  // Without this, the first move below would close the old device under its open application.
  CloseHandles();
  device = std::move(at.device);
  application = std::move(at.application);
  container = std::move(at.container);
}

void SkfSession::Abandon() {
  container.release();
  application.release();
  device.release();
  library.Abandon();
  prvKeyDecryptName.clear();
}

void SkfSession::Close() {
  if (!loaded()) return;
  CloseHandles();
  library.Free();
  prvKeyDecryptName.clear();
}
