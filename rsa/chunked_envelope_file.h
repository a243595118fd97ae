// ChunkedEnvelopeFile: the messages of an input's chunks as Base64 blocks,
// concatenated, then an 8-byte length field holding the length L of block
// 0 in decimal digits (zero bytes after them; spaces in the text form) and,
// for signed envelopes, the 44-character Base64 SHA-256 of the blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/CString.h"

namespace rsa {

inline constexpr size_t kEnvelopeChunk = 52428800;        // EncryptEnvelopEx
inline constexpr size_t kSignedEnvelopeChunk = 26214400;  // CreateSignedEnvelopEx
inline constexpr size_t kLengthFieldSize = 8;
inline constexpr size_t kDigestTextSize = 44;
inline constexpr size_t kLongTrailer = kLengthFieldSize + kDigestTextSize;

// The chunk sizes the exports use (tests make them small).
size_t ChunkSize(size_t standard);

// Makes the message of a chunk: 0 with its DER in message, or a code.
using ChunkSealer = std::function<int(std::span<const uint8_t> chunk, std::vector<uint8_t>& message)>;
// Opens the message of a block: 0 with its content in content, or a code.
using BlockOpener = std::function<int(std::span<const uint8_t> message, std::vector<uint8_t>& content)>;

// Cuts inFile into chunks, seals each and writes the blocks and the trailer
// to outFile or, when it is empty, appends the text form to out.  0 or a
// code.  A failure keeps the blocks finished so far (in the file, without a
// trailer, or in out); an output file without a finished block goes back to
// what it was (frame::File).
int WriteChunkedEnvelope(const std::string& inFile, const std::string& outFile, CString& out, size_t chunkSize,
                         bool withDigest, const ChunkSealer& seal);

enum class TrailerRule {
  kLengthField,  // the last 8 bytes are the length field
  kDetect,       // a length field alone, or one followed by the digest
};

// Opens every block of inFile into outFile.  0 or a code; a failure keeps
// the content of the blocks opened so far, and an output file without any
// goes back to what it was.
int ReadChunkedEnvelope(const std::string& inFile, const std::string& outFile, TrailerRule rule,
                        const BlockOpener& open);

// 0 intact (or no blocks to compare), -1 when it could not check (no file,
// no readable trailer, a short read), -2 when the digest differs.
int CheckChunkedEnvelope(const std::string& path);

namespace testing {
// Chunk sizes for both makers; 0 restores the standard ones.
void SetChunkSize(size_t size);
}  // namespace testing

}  // namespace rsa
