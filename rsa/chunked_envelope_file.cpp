#include "rsa/chunked_envelope_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "codecs/base64.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/file_forms.h"
#include "platform/openssl/digest.h"

namespace rsa {
namespace {

size_t g_chunkSizeForTests = 0;

// Bytes of the blocks region are digested in pieces of this size.
constexpr size_t kDigestPiece = 1 << 20;
// Messages are encoded and blocks decoded in slices of whole Base64 groups,
// so no block is ever held as a whole text.
constexpr size_t kBinarySlice = 3 << 20;
constexpr size_t kTextSlice = kBinarySlice / 3 * 4;

std::string DigestText(platform::Digest& digest) {
  auto value = digest.Final();
  return value ? frame::ToBase64(*value) : std::string();
}

// The text of a length field up to its first zero byte, when it is
// non-empty and holds only spaces and digits.
bool IsLengthText(const char field[kLengthFieldSize]) {
  const size_t n = strnlen(field, kLengthFieldSize);
  return n > 0 && std::all_of(field, field + n, [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

// The block length of a length field read as atoi reads it; nullopt when
// it holds no number.
std::optional<int64_t> LengthValue(const char field[kLengthFieldSize]) {
  size_t i = 0;
  while (i < kLengthFieldSize && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
  bool negative = false;
  if (i < kLengthFieldSize && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  size_t digits = 0;
  for (; i < kLengthFieldSize && field[i] >= '0' && field[i] <= '9'; ++i, ++digits) value = value * 10 + (field[i] - '0');
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// The Base64 text of a message, slice by slice.
int EncodeBlock(const std::vector<uint8_t>& message, const std::function<int(std::string_view)>& emit) {
  for (size_t at = 0; at < message.size(); at += kBinarySlice) {
    CBase64Coder coder;
    coder.Encode(message.data() + at, static_cast<DWORD>(std::min(kBinarySlice, message.size() - at)));
    if (int rc = emit({coder.EncodedText(), coder.EncodedLength()})) return rc;
  }
  return 0;
}

// The message of the next n characters of the file, slice by slice.
int DecodeBlock(frame::File& in, size_t n, std::vector<uint8_t>& message) {
  message.clear();
  message.reserve(n / 4 * 3 + 3);
  std::vector<uint8_t> text(std::min(n, kTextSlice));
  for (size_t done = 0; done < n;) {
    const size_t take = std::min(n - done, kTextSlice);
    if (int rc = in.Read(text.data(), take)) return rc;
    CBase64Coder coder;
    coder.Decode(text.data(), static_cast<DWORD>(take));
    message.insert(message.end(), coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
    done += take;
  }
  return 0;
}

int Allocate(std::vector<uint8_t>& buffer, size_t n) {
  try {
    buffer.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return err::kEmptyFile;
  }
  return 0;
}

// Where the blocks end (B) and how long block 0 is (L).
struct Layout {
  int64_t blocksSize;
  int64_t blockLength;
};

int ReadLayout(frame::File& in, TrailerRule rule, Layout& layout) {
  const int64_t size = in.Size();
  if (size < static_cast<int64_t>(kLengthFieldSize)) return err::kOpenFile;
  char field[kLengthFieldSize];
  if (in.Seek(size - kLengthFieldSize) || in.Read(field, sizeof field)) return err::kOpenFile;
  int64_t trailer = kLengthFieldSize;
  if (rule == TrailerRule::kDetect && !IsLengthText(field)) {
    trailer = kLongTrailer;
    if (size < trailer || in.Seek(size - trailer) || in.Read(field, sizeof field)) return err::kOpenFile;
  }
  auto length = LengthValue(field);
  layout.blocksSize = size - trailer;
  if (!length || *length < 0 || (*length == 0 && layout.blocksSize > 0)) return err::kOpenFile;
  layout.blockLength = *length;
  return in.Seek(0);
}

}  // namespace

size_t ChunkSize(size_t standard) { return g_chunkSizeForTests ? g_chunkSizeForTests : standard; }

namespace testing {
void SetChunkSize(size_t size) { g_chunkSizeForTests = size; }
}  // namespace testing

int WriteChunkedEnvelope(const std::string& inFile, const std::string& outFile, CString& out, size_t chunkSize,
                         bool withDigest, const ChunkSealer& seal) {
  frame::File in;
  if (int rc = in.OpenInput(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  frame::File file;
  const bool toFile = !outFile.empty();
  if (toFile) {
    if (int rc = file.OpenOutput(outFile, inFile)) return rc;
  }
  platform::Digest digest(platform::HashKind::Sha256);
  size_t firstLength = 0;
  std::vector<uint8_t> chunk, message;
  for (int64_t offset = 0; offset < size; offset += static_cast<int64_t>(chunkSize)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), size - offset));
    if (int rc = Allocate(chunk, n)) return rc;
    if (int rc = in.Read(chunk.data(), n)) return rc;
    if (int rc = seal(chunk, message)) return rc;
    std::vector<uint8_t>().swap(chunk);
    if (offset == 0) firstLength = (message.size() + 2) / 3 * 4;
    const int rc = EncodeBlock(message, [&](std::string_view text) {
      if (!toFile) {
        out += std::string(text).c_str();
        return 0;
      }
      if (withDigest) digest.Update({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
      return file.Write(text);
    });
    if (rc) return rc;
    // The finished blocks stay, should a later chunk fail.
    if (int kept = toFile ? file.Keep() : 0) return kept;
  }
  std::string length = std::to_string(firstLength);
  if (length.size() > kLengthFieldSize) return err::kOpenFile;
  if (!toFile) {
    length.resize(kLengthFieldSize, ' ');
    out += length.c_str();
    return 0;
  }
  length.resize(kLengthFieldSize, '\0');
  if (int rc = file.Write(length)) return rc;
  // No digest of no blocks: the length field alone.
  if (withDigest && size > 0) {
    const std::string text = DigestText(digest);
    if (text.size() != kDigestTextSize) return err::kOpenFile;
    if (int rc = file.Write(text)) return rc;
  }
  return file.Close();
}

int ReadChunkedEnvelope(const std::string& inFile, const std::string& outFile, TrailerRule rule,
                        const BlockOpener& open) {
  frame::File in;
  if (int rc = in.OpenInput(inFile)) return rc;
  Layout layout{};
  if (int rc = ReadLayout(in, rule, layout)) return rc;
  frame::File file;
  if (int rc = file.OpenOutput(outFile, inFile)) return rc;
  std::vector<uint8_t> message, content;
  for (int64_t offset = 0; offset < layout.blocksSize; offset += layout.blockLength) {
    const size_t n = static_cast<size_t>(std::min(layout.blockLength, layout.blocksSize - offset));
    try {
      if (int rc = DecodeBlock(in, n, message)) return rc;
    } catch (const std::bad_alloc&) {
      return err::kEmptyFile;
    }
    if (int rc = open(message, content)) return rc;
    if (int rc = file.Write(content.data(), content.size())) return rc;
    // The content of the opened blocks stays, should a later one fail.
    if (int rc = file.Keep()) return rc;
  }
  return file.Close();
}

int CheckChunkedEnvelope(const std::string& path) {
  frame::File in;
  if (in.OpenInput(path)) return -1;
  const int64_t size = in.Size();
  char field[kLengthFieldSize];
  if (size < static_cast<int64_t>(kLongTrailer) || in.Seek(size - kLongTrailer) || in.Read(field, sizeof field) ||
      !IsLengthText(field)) {
    return -1;
  }
  const int64_t blocksSize = size - kLongTrailer;
  if (blocksSize == 0) return 0;
  platform::Digest digest(platform::HashKind::Sha256);
  std::vector<uint8_t> piece;
  if (in.Seek(0) || Allocate(piece, static_cast<size_t>(std::min<int64_t>(blocksSize, kDigestPiece)))) return -1;
  for (int64_t offset = 0; offset < blocksSize; offset += static_cast<int64_t>(piece.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece.size()), blocksSize - offset));
    if (in.Read(piece.data(), n) || !digest.Update({piece.data(), n})) return -1;
  }
  char stored[kDigestTextSize];
  if (in.Seek(blocksSize + kLengthFieldSize) || in.Read(stored, sizeof stored)) return -1;
  const std::string computed = DigestText(digest);
  if (computed.size() != kDigestTextSize) return -1;
  return std::memcmp(computed.data(), stored, kDigestTextSize) == 0 ? 0 : -2;
}

}  // namespace rsa
