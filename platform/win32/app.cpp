#include "platform/win32/app.h"

CWinApp::CWinApp(const char* /*appName*/) {}

CWinApp::~CWinApp() = default;

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

namespace platform {

AppLifetime::AppLifetime(CWinApp& app) : app_(app) { app_.InitInstance(); }

AppLifetime::~AppLifetime() { app_.ExitInstance(); }

}  // namespace platform
