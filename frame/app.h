// The application object of keysign.
#pragma once

#include "platform/app.h"

class CQOVA_RSA_LibApp : public CWinApp {
 public:
  CQOVA_RSA_LibApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  ULONG_PTR m_drawingToken = 0;  // from StartDrawing, given back to StopDrawing
};

extern CQOVA_RSA_LibApp g_app;
