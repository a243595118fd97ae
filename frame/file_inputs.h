// Inputs of the file forms of the verifying and signed-data exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An input file read whole (frame::ReadWholeFile; NULL names no file); with refuseEmpty an empty
// file is err::kEmptyFile.  0 or the code.
int ReadInputFile(const char* path, bool refuseEmpty, std::vector<uint8_t>& bytes);

// Exactly one of a text and a file name must be non-empty: 0, else
// err::kParam.
int ExactlyOneOf(const char* text, const char* file);

// The text when it is non-empty, else the whole file as text.  0 or the code
// of ReadInputFile.
int TextOrFile(const char* text, const char* file, bool refuseEmpty, std::string& out);
