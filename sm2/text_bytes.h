// Bytes of C text arguments (without the terminator; NULL counts as "") and
// of buffers, for the workers that take a pointer and a length.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/types.h"

inline const BYTE* TextBytes(const char* text) { return reinterpret_cast<const BYTE*>(text ? text : ""); }
inline ULONG TextLength(const char* text) { return text ? static_cast<ULONG>(std::strlen(text)) : 0; }
inline bool TextEmpty(const char* text) { return !text || !*text; }

// The bytes of a buffer, never NULL (the workers take NULL as no data).
inline const BYTE* BytesOf(const std::vector<uint8_t>& bytes) { return bytes.empty() ? TextBytes("") : bytes.data(); }
