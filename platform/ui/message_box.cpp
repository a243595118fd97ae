/*
 * Forwards message boxes and certificate views to the current backend; a null text becomes an
 * empty one, and a context without encoded bytes is refused before the backend is asked.
 */
#include "platform/ui/message_box.h"

#include "platform/ui/backend.h"

int AfxMessageBox(const char* text, UINT type) {
  return platform::ui::CurrentBackend().MessageBox(text ? text : "", "keysign", type);
}

BOOL CryptUIDlgViewContext(DWORD contextType, const void* context, HWND, const WCHAR*, DWORD, void*) {
  if (contextType != CERT_STORE_CERTIFICATE_CONTEXT || !context) return FALSE;
  const auto* cert = static_cast<PCCERT_CONTEXT>(context);
  if (!cert->pbCertEncoded || cert->cbCertEncoded == 0) return FALSE;
  return platform::ui::CurrentBackend().ViewCertificate(cert->pbCertEncoded, cert->cbCertEncoded);
}
