/* CString: the ANSI (GBK) string object that keysign's exports write their
   text results into.  Header-only, so a caller needs nothing else; bytes are
   kept as given, and character-aware operations treat GBK double-byte
   characters as units. */
#ifndef KEYSIGN_CSTRING_H
#define KEYSIGN_CSTRING_H

#ifdef __cplusplus
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  CString(const char* s, int n) : s_(s && n > 0 ? std::string(s, static_cast<size_t>(n)) : std::string()) {}
  CString(const std::string& s) : s_(s) {}

  CString& operator=(const char* s) {
    s_.assign(s ? s : "");
    return *this;
  }
  CString& operator=(const std::string& s) {
    s_ = s;
    return *this;
  }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const char* GetString() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  char GetAt(int i) const { return s_[static_cast<size_t>(i)]; }

  CString& operator+=(const char* s) {
    if (s) s_ += s;
    return *this;
  }
  CString& operator+=(const CString& s) {
    s_ += s.s_;
    return *this;
  }
  CString& operator+=(char c) {
    s_ += c;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
  int Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  void Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
      va_end(again);
      return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, again);
    va_end(again);
    out.resize(static_cast<size_t>(n));
    s_.swap(out);
  }

  /* Upper-cases (lower-cases) ASCII letters; the trail bytes of
     double-byte characters are left alone. */
  CString& MakeUpper() { return MapAscii('a', 'z', 'A' - 'a'); }
  CString& MakeLower() { return MapAscii('A', 'Z', 'a' - 'A'); }

  /* Position of the first occurrence of sub at or after start that begins
     on a character boundary, or -1. */
  int Find(const char* sub, int start = 0) const {
    if (!sub || start < 0) return -1;
    size_t len = std::strlen(sub);
    for (size_t i = 0; i <= s_.size(); i = NextChar(i)) {
      if (i >= static_cast<size_t>(start) && s_.compare(i, len, sub) == 0 && i + len <= s_.size()) {
        return static_cast<int>(i);
      }
      if (i == s_.size()) break;
    }
    return -1;
  }
  int Find(char ch, int start = 0) const {
    char sub[2] = {ch, '\0'};
    return Find(sub, start);
  }

  CString Left(int n) const { return CString(s_.substr(0, Clamp(n))); }
  CString Mid(int first) const { return CString(s_.substr(Clamp(first))); }
  CString Mid(int first, int n) const {
    size_t f = Clamp(first);
    return CString(s_.substr(f, n < 0 ? 0 : static_cast<size_t>(n)));
  }
  CString Right(int n) const {
    size_t k = Clamp(n);
    return CString(s_.substr(s_.size() - k));
  }

 private:
  CString& MapAscii(char first, char last, int shift) {
    for (size_t i = 0; i < s_.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s_[i]);
      if (IsLeadByte(c) && i + 1 < s_.size()) {
        ++i;
      } else if (c >= first && c <= last) {
        s_[i] = static_cast<char>(c + shift);
      }
    }
    return *this;
  }
  static bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
  size_t NextChar(size_t i) const {
    if (i >= s_.size()) return s_.size() + 1;
    return (IsLeadByte(static_cast<unsigned char>(s_[i])) && i + 1 < s_.size()) ? i + 2 : i + 1;
  }
  size_t Clamp(int n) const {
    if (n < 0) return 0;
    return static_cast<size_t>(n) > s_.size() ? s_.size() : static_cast<size_t>(n);
  }

  std::string s_;
};

#endif /* __cplusplus */
#endif
