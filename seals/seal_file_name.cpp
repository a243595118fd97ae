#include "seals/seal_file_name.h"

#include "platform/os/codepage.h"

std::optional<std::string> SealFileBaseName(std::u16string_view text) {
  auto name = platform::Utf16ToUtf8(text);
  if (!name || name->empty() || *name == "." || name->find("..") != std::string::npos ||
      name->find_first_of("/\\:") != std::string::npos) {
    return std::nullopt;
  }
  return name;
}
