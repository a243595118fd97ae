// The application object of keysign: its start routine starts the drawing
// back end and fills the table of other certificate authorities; its exit
// routine stops the drawing back end.
#pragma once

#include "platform/win32/app.h"

class CQOVA_RSA_LibApp : public CWinApp {
 public:
  CQOVA_RSA_LibApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  ULONG_PTR m_drawingToken = 0;  // from StartDrawing, given back to StopDrawing
};

extern CQOVA_RSA_LibApp g_app;
