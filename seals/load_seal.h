// The stored seal container of a key, read by a device name: the HaiTai
// reader of that name first when the name holds "Haitai", then the SKF
// reader on the given library.
#pragma once

#include <string>

#include "seals/seal_file_readers.h"

// The code of the last reader tried.
int ReadSealByDeviceName(const char* devName, const std::string& library, SealFileData& data);
