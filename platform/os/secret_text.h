// Text that must not outlive its use in memory (PINs): its bytes are
// overwritten whenever it is replaced, emptied or destroyed.
#pragma once

#include <openssl/crypto.h>

#include <string>
#include <string_view>

// Overwrites the whole buffer of a string, not only the characters in use,
// and empties it.
inline void WipeText(std::string& text) {
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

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
  // Takes the bytes of text over without a copy, and wipes what stays in it.
  void Adopt(std::string&& text) {
    Clear();
    text_.swap(text);
    WipeText(text);
  }
  void Clear() { WipeText(text_); }

  bool IsEmpty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};
