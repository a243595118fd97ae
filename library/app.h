// The application object of keysign: its start routine fills the table of
// other certificate authorities.
#pragma once

#include "platform/win32/app.h"

class CQOVA_RSA_LibApp : public CWinApp {
 public:
  CQOVA_RSA_LibApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
};

extern CQOVA_RSA_LibApp g_app;
