// The GM/T 0031 seal files of a key: "QOVA_gmSeal" and "QOVA_gmSeal0" in the
// device's first application, each a gzip member of the Base64 text of one
// SESeal's DER.
#pragma once

#include <string>
#include <vector>

#include "keys/skf_library.h"
#include "keys/skf_walk.h"

constexpr int kGmSealNoLibrary = -206;
constexpr int kGmSealUnreadable = -209;

// Reads the files on a connected device of lib (no PIN is verified) and
// appends the text of each file read, in file order, to out.  A file is
// read when its size is above 0 and below 40 000 bytes; a read that fails
// or gives no byte fails that file alone.  0; kGmSealUnreadable when
// "QOVA_gmSeal0" exists but cannot be read (what was read stays in out);
// kGmSealNoLibrary when lib lacks a function this calls; -1 when the
// applications cannot be listed or the first does not open.  An empty
// application list gives 0 with nothing read.
int ReadGmSealFiles(const SkfLibrary& lib, const SkfDevice& device, std::vector<std::string>& out);
