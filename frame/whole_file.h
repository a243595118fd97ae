// Input and output files of the file-form exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frame {

// Largest input file the file forms take (their lengths are 32-bit).
inline constexpr uint64_t kMaxInputFileSize = 0xFFFFFFFFull;

// Reads an input file whole: opened "r+b" (a file that cannot be opened for
// update is refused), sized by seeking to its end.  0; -10101025 when it
// does not open or is not read whole; -10101040 when it is larger than
// kMaxInputFileSize or no buffer can be had.  An empty file gives no bytes.
int ReadWholeFile(const char* path, std::vector<uint8_t>& bytes);

// Replaces an output file ("w+b") with exactly size bytes.  0, or -10101025
// when it does not open or is not written whole.
int WriteWholeFile(const char* path, const void* data, size_t size);

}  // namespace frame
