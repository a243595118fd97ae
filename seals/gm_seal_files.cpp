/*
 * Takes the first application of the device, reads each name in kFiles through ReadSealFile, and
 * appends the unpacked text to the caller's list.
 */
#include "seals/gm_seal_files.h"

#include "seals/seal_gzip.h"

namespace {

// The limit is exclusive: a size of 39999 is read, 40000 counts as kMissing.
constexpr ULONG kMaxFileBytes = 40000;
constexpr const char* kFiles[] = {"QOVA_gmSeal", "QOVA_gmSeal0"};

// kMissing also covers a size outside the limits; kFailed means that the read of an accepted file
// went wrong.
enum class FileRead { kMissing, kRead, kFailed };

FileRead ReadSealFile(const SkfApplication& application, const char* name, std::vector<std::string>& out) {
  const SkfFunctions& fn = application.fn();
  const std::string fileName = name;
  FILEATTRIBUTE attr{};
  if (fn.SKF_GetFileInfo(application.get(), SkfText(fileName), &attr) != SAR_OK) return FileRead::kMissing;
  if (attr.FileSize == 0 || attr.FileSize >= kMaxFileBytes) return FileRead::kMissing;
  std::vector<BYTE> data(attr.FileSize + 1, 0);
  // Goes in as the room available and comes back as the count read, which is clamped below so that
  // it cannot exceed the requested size.
  ULONG length = attr.FileSize;
  if (fn.SKF_ReadFile(application.get(), SkfText(fileName), 0, attr.FileSize, data.data(), &length) != SAR_OK ||
      length == 0) {
    return FileRead::kFailed;
  }
  if (length > attr.FileSize) length = attr.FileSize;
  std::vector<BYTE> plain;
  int plainLength = 0;
  GzipDecompressToGlobal(data.data(), static_cast<int>(length), plain, &plainLength);
  // The seal's Base64 text ends at its first NUL.
  out.emplace_back(reinterpret_cast<const char*>(plain.data()));
  return FileRead::kRead;
}

}  // namespace

int ReadGmSealFiles(const SkfLibrary& lib, const SkfDevice& device, std::vector<std::string>& out) {
  if (!lib.Provides({SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication,
                     SkfFn::SKF_ReadFile, SkfFn::SKF_GetFileInfo})) {
    return kGmSealNoLibrary;
  }
  std::vector<std::string> applications;
  if (!ListSkfApplications(device, applications)) return -1;
  if (applications.empty()) return 0;
  const SkfApplication application = OpenSkfApplication(device, applications.front());
  if (!application) return -1;
  FileRead last = FileRead::kMissing;
  // Each pass overwrites last, so a failed first file followed by a missing second one gives 0.
  for (const char* name : kFiles) last = ReadSealFile(application, name, out);
  return last == FileRead::kFailed ? kGmSealUnreadable : 0;
}
