// A key maker's SKF library, loaded by file name and called through typed
// function pointers.
//
// How callers use it:
//
//   SkfLibrary lib;
//   SkfLoad r = lib.Load(g_deviceTable[i].strSM2DLLname,
//                        {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev});
//   if (r == SkfLoad::kNotLoaded) ...      // no such library (or a refused name)
//   if (r == SkfLoad::kMissingFunction) ... // lib.missing() names the first gap
//   lib.fn().SKF_EnumDev(TRUE, nullptr, &size);   // every SKF function by its name
//
// The walk over devices, applications and containers with owning handles
// is keys/skf_walk.h.
//
// - Load goes through LoadLibraryA (platform/win32/module.h), so names resolve in
//   the device-library directory only and names with a path are refused.
// - Every SKF function is looked up by name.  Load fails only when one of
//   the functions the caller names as needed is absent; any other absent
//   function is replaced by a stub that returns SAR_NOTSUPPORTYETERR, so
//   fn() never holds a null pointer.  Provides() asks about a set later.
// - Other exports (the private-key decryption function named by the device
//   table) are fetched with Export<Fn>(name): nullptr when missing.
// - The library stays loaded while the object lives (or until Free); the
//   object moves but does not copy.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "keys/abi/skf_types.h"
#include "platform/win32/module.h"

// One id per SKF function of KEYSIGN_SKF_FUNCTIONS.
enum class SkfFn {
#define KEYSIGN_SKF_ID(name, params) name,
  KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_ID)
#undef KEYSIGN_SKF_ID
};

// The function table of one library.
struct SkfFunctions {
#define KEYSIGN_SKF_MEMBER(name, params) name##_Fn name = nullptr;
  KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_MEMBER)
#undef KEYSIGN_SKF_MEMBER
};

enum class SkfLoad { kOk, kNotLoaded, kMissingFunction };

class SkfLibrary {
 public:
  SkfLibrary() = default;
  SkfLibrary(SkfLibrary&&) noexcept = default;
  SkfLibrary& operator=(SkfLibrary&&) noexcept = default;

  // Loads fileName (freeing what was loaded before) and looks up every SKF
  // function.  On kMissingFunction and kNotLoaded nothing stays loaded.
  SkfLoad Load(const std::string& fileName, std::initializer_list<SkfFn> needs = {});
  void Free();
  // Lets go of the library without freeing it: it stays loaded for the rest
  // of the process, and nothing of it is called.
  void Abandon();

  bool loaded() const { return module_ != nullptr; }
  HMODULE module() const { return module_.get(); }
  const SkfFunctions& fn() const { return fn_; }
  // True when the library itself exports every function named.
  bool Provides(std::initializer_list<SkfFn> ids) const;
  // Name of the first needed function that Load found missing.
  const std::string& missing() const { return missing_; }

  template <typename Fn>
  Fn Export(const char* name) const {
    return platform::GetProc<Fn>(module_.get(), name);
  }

  static const char* Name(SkfFn id);

 private:
  static SkfFunctions Stubs();

  platform::ModuleHandle module_;
  SkfFunctions fn_ = Stubs();
  std::vector<bool> present_;
  std::string missing_;
};

// Names of a multi-string list ("a\0b\0\0") of reportedSize bytes held in a
// buffer of capacity bytes.  Reads no further than the smaller of the two;
// a size below 3 holds no name; the walk ends at the first empty name, and
// a last name without its NUL inside the bound is dropped.
std::vector<std::string> SplitSkfNames(const char* buffer, size_t reportedSize, size_t capacity);

// The two-call listing of SKF_EnumDev and SKF_EnumApplication: call(NULL,
// &size) for the size, then call(buffer, &size) into a zeroed buffer of that
// size.  False when either call fails or the size is below 3.
bool ListSkfNames(const std::function<ULONG(LPSTR, ULONG*)>& call, std::vector<std::string>& names);

// A name for an SKF argument (LPSTR is not const in the interface).
inline LPSTR SkfText(const std::string& text) { return const_cast<LPSTR>(text.c_str()); }
