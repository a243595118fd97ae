/*
 * The base class starts before the steps here and exits after them, so start and stop nest.
 */
#include "library/app.h"

#include "certs/ca_table.h"
#include "platform/drawing/drawing_backend.h"

CQOVA_RSA_LibApp::CQOVA_RSA_LibApp() : CWinApp(nullptr) {}

BOOL CQOVA_RSA_LibApp::InitInstance() {
  CWinApp::InitInstance();
  m_drawingToken = platform::drawing::StartDrawing();
  BuildCaTable();
  return TRUE;
}

int CQOVA_RSA_LibApp::ExitInstance() {
  platform::drawing::StopDrawing(m_drawingToken);
  // Back to the value that stands for no token held.
  m_drawingToken = 0;
  return CWinApp::ExitInstance();
}
