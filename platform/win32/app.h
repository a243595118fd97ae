// The application object of the framework: started when the library is
// loaded, stopped when it is unloaded.
#pragma once

#include "platform/win32/types.h"

class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
};

namespace platform {

// Runs an application object's start routine on construction and its exit
// routine on destruction; defined after every process-wide object, so that it
// starts last and stops first.
class AppLifetime {
 public:
  explicit AppLifetime(CWinApp& app);
  ~AppLifetime();
  AppLifetime(const AppLifetime&) = delete;
  AppLifetime& operator=(const AppLifetime&) = delete;

 private:
  CWinApp& app_;
};

}  // namespace platform
