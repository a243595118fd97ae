// The file forms of the envelope exports: a source cut into chunks, one
// message text per chunk, the texts back to back with no separator; read
// back text by text, each text's end found from its DER header or, for the
// "&" texts, by their fixed length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/CString.h"

namespace gm {

inline constexpr size_t kMessageFileChunk = 10485760;

// The message text of one chunk: 0 with the text, or a code.
using ChunkSealer = std::function<int(std::span<const uint8_t> chunk, std::string& text)>;
// The content of one message text: 0 with the bytes, or a code.
using TextOpener = std::function<int(const std::string& text, std::vector<uint8_t>& content)>;

// Seals inFile (opened read-only) chunk by chunk; the texts go to outFile
// when it is named (refused when it is the input; an empty source gives an
// empty file), else they are appended to out.  A failure at the first
// chunk leaves the output as it was (a file it made is removed); a later
// one keeps the texts of the chunks before it.  0, or err::kOpenFile,
// err::kEmptyFile (no chunk buffer) or the sealer's code.
int WriteMessageFile(const std::string& inFile, const std::string& outFile, CString& out, const ChunkSealer& seal);

// WriteMessageFile over the C arguments of an enveloping file export (a
// NULL name counts as empty), ending as those exports end: the code
// stored on failure, the last-error code 0 on success.
void WriteMessageFileForExport(const char* inFile, const char* outFile, CString& out, const ChunkSealer& seal);

// Opens every message text of inFile (opened read-only) into outFile
// (refused when it is not named or is the input; an empty source gives an
// empty file).  0, or err::kOpenFile, err::kParseGmEnvelope (the rest of
// the file does not begin with a whole message text), err::kEmptyFile (no
// text buffer) or the opener's code.  A failure at the first text leaves
// the output as it was; a later one keeps the contents before it.
int ReadMessageFile(const std::string& inFile, const std::string& outFile, const TextOpener& open);

// The same for a file of texts of blockChars characters each, the last one
// the rest of the file: 0, or err::kOpenFile, err::kEmptyFile (no text
// buffer) or the opener's code.
int ReadBlockFile(const std::string& inFile, const std::string& outFile, size_t blockChars, const TextOpener& open);

namespace testing {
// The chunk size of WriteMessageFile; 0 restores kMessageFileChunk.
void SetMessageFileChunk(size_t size);
}  // namespace testing

}  // namespace gm
