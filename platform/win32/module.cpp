#include "platform/win32/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// The text with its ASCII letters in lower case (the Windows loader
// ignores their case).
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool EndsWithDll(const std::string& name) { return name.size() >= 4 && AsciiLower(name.substr(name.size() - 4)) == ".dll"; }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entry of dir whose name is name but for the case of its letters; the
// first in byte order when several are.
std::optional<std::string> EntryIgnoringCase(const std::string& dir, const std::string& name) {
  std::unique_ptr<DIR, DirCloser> folder(opendir(dir.c_str()));
  if (!folder) return std::nullopt;
  const std::string wanted = AsciiLower(name);
  std::optional<std::string> found;
  while (const dirent* entry = readdir(folder.get())) {
    if (AsciiLower(entry->d_name) == wanted && (!found || *found > entry->d_name)) found = entry->d_name;
  }
  return found;
}

}  // namespace

std::optional<std::string> RealPathInside(const std::string& path, const std::string& dir) {
  const auto realDir = RealPath(dir), realFile = RealPath(path);
  struct stat st {};
  if (!realDir || !realFile || stat(realFile->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const size_t slash = realFile->rfind('/');
  const std::string folder = slash == 0 ? "/" : realFile->substr(0, slash);
  if (folder != *realDir) return std::nullopt;
  return realFile;
}

std::string OwnModuleDir() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnModuleDir), &info) == 0 || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::optional<std::string> HostExecutablePath() {
  constexpr size_t kMaxPath = 260;
  char path[kMaxPath + 1];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) > kMaxPath) return std::nullopt;
  return std::string(path, static_cast<size_t>(n));
}

std::string DeviceLibraryDir() {
  const char* configured = secure_getenv("KEYSIGN_DEVICE_DIR");
  if (configured && *configured) return configured;
  std::string own = OwnModuleDir();
  std::string beside = own + "/keysign-devices";
  // A program linked with keysign statically sits in bin/, beside lib/.
  std::string installed = own + "/../lib/keysign-devices";
  if (!IsDirectory(beside) && IsDirectory(installed)) return installed;
  return beside;
}

std::optional<std::string> ResolveDeviceLibrary(const char* fileName) {
  if (!fileName || !*fileName) return std::nullopt;
  std::string name = fileName;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos || name.find(':') != std::string::npos) {
    return std::nullopt;
  }
  if (EndsWithDll(name)) name = name.substr(0, name.size() - 4) + ".so";
  const std::string dir = DeviceLibraryDir();
  struct stat st {};
  if (lstat((dir + "/" + name).c_str(), &st) != 0) name = EntryIgnoringCase(dir, name).value_or(name);
  return dir + "/" + name;
}

}  // namespace platform

HMODULE LoadLibraryA(const char* fileName) {
  auto path = platform::ResolveDeviceLibrary(fileName);
  // A link in the folder that leads out of it is refused, like a path.
  auto real = path ? platform::RealPathInside(*path, platform::DeviceLibraryDir()) : std::nullopt;
  if (!real) return nullptr;
  return dlopen(real->c_str(), RTLD_NOW | RTLD_LOCAL);
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}
