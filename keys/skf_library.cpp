#include "keys/skf_library.h"

#include <algorithm>
#include <cstring>

namespace {

// Stand-in for a function a library lacks: it fails like an unsupported call.
template <typename Fn>
struct MissingStub;
template <typename... Args>
struct MissingStub<ULONG (*)(Args...)> {
  static ULONG Call(Args...) { return SAR_NOTSUPPORTYETERR; }
};

const char* const kNames[] = {
#define KEYSIGN_SKF_NAME(name, params) #name,
    KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_NAME)
#undef KEYSIGN_SKF_NAME
};
constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);

}  // namespace

const char* SkfLibrary::Name(SkfFn id) { return kNames[static_cast<size_t>(id)]; }

SkfFunctions SkfLibrary::Stubs() {
  SkfFunctions fn;
#define KEYSIGN_SKF_STUB(name, params) fn.name = &MissingStub<name##_Fn>::Call;
  KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_STUB)
#undef KEYSIGN_SKF_STUB
  return fn;
}

SkfLoad SkfLibrary::Load(const std::string& fileName, std::initializer_list<SkfFn> needs) {
  Free();
  platform::ModuleHandle module(LoadLibraryA(fileName.c_str()));
  if (!module) return SkfLoad::kNotLoaded;
  SkfFunctions fn = Stubs();
  std::vector<bool> present(kCount, false);
  size_t index = 0;
#define KEYSIGN_SKF_FETCH(name, params)                                          \
  if (auto found = platform::GetProc<name##_Fn>(module.get(), #name)) fn.name = found; \
  present[index++] = fn.name != &MissingStub<name##_Fn>::Call;
  KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_FETCH)
#undef KEYSIGN_SKF_FETCH
  for (SkfFn id : needs) {
    if (!present[static_cast<size_t>(id)]) {
      missing_ = Name(id);
      return SkfLoad::kMissingFunction;
    }
  }
  module_ = std::move(module);
  fn_ = fn;
  present_ = std::move(present);
  return SkfLoad::kOk;
}

void SkfLibrary::Free() {
  module_.reset();
  fn_ = Stubs();
  present_.clear();
  missing_.clear();
}

void SkfLibrary::Abandon() {
  (void)module_.release();
  Free();
}

bool SkfLibrary::Provides(std::initializer_list<SkfFn> ids) const {
  if (!loaded()) return false;
  return std::all_of(ids.begin(), ids.end(), [&](SkfFn id) { return present_[static_cast<size_t>(id)]; });
}

std::vector<std::string> SplitSkfNames(const char* buffer, size_t reportedSize, size_t capacity) {
  std::vector<std::string> names;
  const size_t limit = std::min(reportedSize, capacity);
  if (!buffer || limit < 3) return names;
  size_t pos = 0;
  while (pos < limit) {
    const void* nul = std::memchr(buffer + pos, '\0', limit - pos);
    if (!nul) break;  // cut short by the bound
    size_t len = static_cast<const char*>(nul) - (buffer + pos);
    if (len == 0) break;
    names.emplace_back(buffer + pos, len);
    pos += len + 1;
  }
  return names;
}

bool ListSkfNames(const std::function<ULONG(LPSTR, ULONG*)>& call, std::vector<std::string>& names) {
  names.clear();
  ULONG size = 0;
  if (call(nullptr, &size) != SAR_OK || size < 3) return false;
  std::vector<char> buffer(size, '\0');
  ULONG filled = size;
  if (call(buffer.data(), &filled) != SAR_OK) return false;
  names = SplitSkfNames(buffer.data(), filled, buffer.size());
  return true;
}
