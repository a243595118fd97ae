// Whole application files of a key: a copy of one (its size, rights and
// bytes) and putting such a copy back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keys/skf_walk.h"

struct SkfFileCopy {
  ULONG size = 0, readRights = 0, writeRights = 0;
  std::vector<BYTE> bytes;
};

// The largest file that a copy takes.  Keys hold files of some tens of
// kilobytes (a seal file is read up to 39,998 bytes); a library that
// reports more is not believed, and nothing of that size is allocated.
inline constexpr ULONG kMaxSkfFileCopy = ULONG{1} << 20;

// The file's attributes and all its bytes; nullopt when either cannot be
// read or the file is larger than kMaxSkfFileCopy.
std::optional<SkfFileCopy> ReadSkfFile(const SkfApplication& application, const std::string& name);
// Creates the file with the copy's size and rights and writes its bytes:
// SAR_OK or the first failure.
ULONG WriteSkfFile(const SkfApplication& application, const std::string& name, const SkfFileCopy& copy);
