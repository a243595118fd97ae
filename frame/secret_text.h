// Text that must not outlive its use in memory (the cached PIN): its bytes
// are overwritten whenever it is replaced, emptied or destroyed.
#pragma once

#include <openssl/crypto.h>

#include <string>
#include <string_view>

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) { text_.assign(text); }
  ~SecretText() { Clear(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void Assign(std::string_view text) {
    Clear();
    text_.assign(text);
  }
  // Wipes the whole buffer, not only the characters in use.
  void Clear() {
    text_.resize(text_.capacity());
    OPENSSL_cleanse(text_.data(), text_.size());
    text_.clear();
  }

  bool IsEmpty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};
