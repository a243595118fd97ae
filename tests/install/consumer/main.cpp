/*
 * Draws four random bytes and exits 0 if their text has eight characters.
 */
#include <keysign.h>

#include <cstdio>

int main() {
  CString out;
  GenRandom(4, out);
  std::printf("%s\n", out.GetString());
  return out.GetLength() == 8 ? 0 : 1;
}
