// The caller string object.
#include <gtest/gtest.h>

#include "keysign/CString.h"

namespace {

TEST(CString, NullReadsAsEmptyAndBytesAreKept) {
  CString a(nullptr);
  EXPECT_TRUE(a.IsEmpty());
  a = static_cast<const char*>(nullptr);
  EXPECT_EQ(a.GetLength(), 0);
  a = "\xd6\xd0\xce\xc4";  // GBK text
  // Length counts bytes: these two GBK characters make 4.
  EXPECT_EQ(a.GetLength(), 4);
  a += "x";
  EXPECT_EQ(a, "\xd6\xd0\xce\xc4x");
}

TEST(CString, FormatAndSlices) {
  CString s;
  s.Format("%d-%02d-%s", 2027, 1, "z");
  EXPECT_EQ(s, "2027-01-z");
  std::string longText(5000, 'q');
  s.Format("[%s]", longText.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  CString t("abcdef");
  EXPECT_EQ(t.Left(2), "ab");
  EXPECT_EQ(t.Mid(4), "ef");
  EXPECT_EQ(t.Mid(1, 3), "bcd");
  EXPECT_EQ(t.Right(2), "ef");
  // Counts out of range are clamped: too many gives the whole string, a negative one gives
  // nothing.
  EXPECT_EQ(t.Left(99), "abcdef");
  EXPECT_EQ(t.Right(-1), "");
}

// A trail byte of a GBK character is no letter and no match start.
TEST(CString, DoubleByteCharactersAreUnits) {
  // The literal is split because a hex escape would otherwise swallow the following 'a' as another
  // digit. Byte 0x61 after 0x81 is a trail byte and stays; only the separate 'a' becomes 'A'.
  CString s("\x81\x61" "a\x81\x41");
  s.MakeUpper();
  EXPECT_EQ(s, "\x81\x61" "A\x81\x41");
  CString l("\x81\x41" "A0Zz");
  l.MakeLower();
  EXPECT_EQ(l, "\x81\x41" "a0zz");
  CString f("\x81\x41" "A");
  // Offset 1 also holds 0x41, but as a trail byte, so the match is at byte offset 2.
  EXPECT_EQ(f.Find("A"), 2);
  EXPECT_EQ(f.Find('A'), 2);
  EXPECT_EQ(f.Find("zz"), -1);
  EXPECT_EQ(CString("CN=abc").Find("CN="), 0);
  EXPECT_EQ(CString("abc").Find("", 1), 1);
}

}  // namespace
