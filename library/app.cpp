#include "library/app.h"

#include "certs/ca_table.h"

CQOVA_RSA_LibApp::CQOVA_RSA_LibApp() : CWinApp(nullptr) {}

BOOL CQOVA_RSA_LibApp::InitInstance() {
  CWinApp::InitInstance();
  BuildCaTable();
  return TRUE;
}

int CQOVA_RSA_LibApp::ExitInstance() { return CWinApp::ExitInstance(); }
