#include "frame/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/os/file_bytes.h"
#include "platform/win32/time.h"

namespace {

bool g_logObject = false;  // a session is open

// Formats into a buffer that starts at size bytes and grows by half until
// the text and its NUL fit; each try formats from a fresh copy of args.
int FormatIntoBuffer(std::unique_ptr<char[]>& buf, const char* fmt, va_list args, size_t size) {
  while (true) {
    buf.reset(new (std::nothrow) char[size]);
    if (!buf) return -1;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buf.get(), size, fmt, copy);
    va_end(copy);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < size) return n;
    if (size > SIZE_MAX / 3) return -1;
    size += size / 2;
  }
}

std::string DailyName(const SYSTEMTIME& now) {
  char name[64];
  std::snprintf(name, sizeof name, "%d-%02d-%02d.txt", now.wYear, now.wMonth, now.wDay);
  return name;
}

void LogAppendDaily(bool ok, const std::string& func, const std::string& message) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::string name = DailyName(now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%d-%02d-%02d %02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  const std::string text = std::string(stamp) + " " + func + " " + (ok ? "S" : "E") + " " + message + "\r\n";
  // The file is written in text mode: every line feed, those of the message
  // included, goes to disk as CR LF.
  std::string line;
  line.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') line += '\r';
    line += c;
  }
  // The lines hold signed text and names: a new file is the user's alone.
  const int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  platform::WriteAll(fd, line.data(), line.size());
  close(fd);
}

}  // namespace

std::string FormatStringV(const char* fmt, va_list args) {
  if (!fmt) return std::string();
  std::unique_ptr<char[]> buf;
  const int n = FormatIntoBuffer(buf, fmt, args, 256);
  return n < 0 ? std::string() : std::string(buf.get(), static_cast<size_t>(n));
}

std::string LogFileName() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DailyName(now);
}

void LogOpen(CString /*path*/) { g_logObject = true; }

void LogClose() { g_logObject = false; }

void LogWrite(bool ok, const std::string& func, const char* fmt, ...) {
  if (!g_logObject) return;
  va_list args;
  va_start(args, fmt);
  const std::string message = FormatStringV(fmt, args);
  va_end(args);
  LogAppendDaily(ok, func, message);
}
