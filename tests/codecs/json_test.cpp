// Json: parser, writer, value semantics.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codecs/json.h"
#include "support/process.h"

namespace {

std::string RoundTrip(const char* text) { return Json::Parse(text).Serialize(); }

// Only the syntax error is caught; another exception leaves the function and fails the test. "no
// error" stands for text that parsed.
std::string ParseError(const std::string& text) {
  try {
    Json::Parse(text.c_str());
  } catch (const Json::UnexpectedTokenException& e) {
    return e.what();
  }
  return "no error";
}

TEST(Json, WritesInKeyOrderWithItsLayout) {
  // Keys sort by byte value, so "K" (0x4B) precedes "k" (0x6B), and of a repeated key the first
  // value stays. Numbers keep six significant digits: 1234567 becomes 1.23457e+06, and 120e-1
  // becomes 12. String escapes come out exactly as they were read.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"b": {}, "a": [1, "x"]})", R"({ "a": [ 1, "x" ], "b": {  } })"},
      {"{}", "{  }"},
      {" [ ] ", "[  ]"},
      {"  true  ", "true"},
      {"false", "false"},
      {"null", "null"},
      {"3", "3"},
      {"[0.5, 1234567, -0, 1e-7, 2E+3, 120e-1]", "[ 0.5, 1.23457e+06, -0, 1e-07, 2000, 12 ]"},
      {R"("\n")", R"("\n")"},
      {R"(["\u00e9\/\\\"", "\t"])", R"([ "\u00e9\/\\\"", "\t" ])"},
      {R"({"k": 1, "k": 2, "K": 3})", R"({ "K": 3, "k": 1 })"},
      {"{\"\xb0\xa1\": 1, \"z\": 2, \"zz\": 3}", "{ \"z\": 2, \"zz\": 3, \"\xb0\xa1\": 1 }"},  // unsigned byte order
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RoundTrip(in), out) << in;
}

TEST(Json, SyntaxErrorsGiveTheTokenAndItsPosition) {
  // Positions count bytes from 0. In "01" the 0 is already a whole number, so the 1 after it is
  // the unexpected token, at 1. Control bytes and bytes from 0x7F up are shown as signed numbers:
  // 0xB0 is 176 - 256 = -80. Text that stops inside a token reports the end of input and no
  // position.
  const std::pair<std::string, std::string> cases[] = {
      {"", "SyntaxError: Unexpected end of input"},
      {"   ", "SyntaxError: Unexpected end of input"},
      {"true x", "SyntaxError: Unexpected token x at pos 5"},
      {"01", "SyntaxError: Unexpected token 1 at pos 1"},
      {"-", "SyntaxError: Unexpected end of input"},
      {"1.", "SyntaxError: Unexpected end of input"},
      {"1e", "SyntaxError: Unexpected end of input"},
      {"1e+", "SyntaxError: Unexpected end of input"},
      {".5", "SyntaxError: Unexpected token . at pos 0"},
      {"[1,", "SyntaxError: Unexpected end of input"},
      {"[1", "SyntaxError: Unexpected end of input"},
      {"[1,]", "SyntaxError: Unexpected token ] at pos 3"},
      {"[1 2]", "SyntaxError: Unexpected token 2 at pos 3"},
      {"{\"a\" 1}", "SyntaxError: Unexpected token 1 at pos 5"},
      {"{\"a\":1,}", "SyntaxError: Unexpected token } at pos 7"},
      {"{1:2}", "SyntaxError: Unexpected token 1 at pos 1"},
      {"\"a\tb\"", "SyntaxError: Unexpected token 9(ASCII) at pos 2"},
      {"\"abc", "SyntaxError: Unexpected end of input"},
      {"\"\\x\"", "SyntaxError: Unexpected token x at pos 2"},
      {"\"\\u12g4\"", "SyntaxError: Unexpected token g at pos 5"},
      {"\"\x7f\"", "SyntaxError: Unexpected token 127(ASCII) at pos 1"},
      {"\xb0", "SyntaxError: Unexpected token -80(ASCII) at pos 0"},
      {"tru", "SyntaxError: Unexpected end of input"},
      {"nul1", "SyntaxError: Unexpected token 1 at pos 3"},
      {"fals", "SyntaxError: Unexpected end of input"},
      {"{} {}", "SyntaxError: Unexpected token { at pos 3"},
  };
  for (const auto& [in, message] : cases) EXPECT_EQ(ParseError(in), message) << in;

  try {
    Json::Parse("[\n  true,\n  x]");
    FAIL();
  } catch (const Json::UnexpectedTokenException& e) {
    EXPECT_EQ(e.token, 'x');
    // Line breaks count as single bytes: "[", the break, two spaces, "true," and another break
    // fill 0 to 9, two more spaces 10 and 11.
    EXPECT_EQ(e.pos, 12);
  }
}

// Strings are scanned many bytes at a time: each special byte is found
// wherever it stands, near the end of the text too.
TEST(Json, StringBytesAreJudgedAtEveryOffset) {
  // Lead lengths 0 to 39 put the special byte at every place within a block of 8, 16 or 32 bytes
  // and also beyond the first one.
  for (size_t before = 0; before < 40; ++before) {
    SCOPED_TRACE(before);
    const std::string lead(before, 'a');
    // The opening quote is at 0, so the byte after the lead is at 1 + before.
    const std::string at = std::to_string(1 + before);
    // 0x81 takes the backslash as its second byte. Were that backslash read as an escape, it would
    // swallow the closing quote and the string would not end.
    EXPECT_EQ(Json::Parse(("\"" + lead + "\x81\x5c\"").c_str()).AsString(), lead + "\x81\x5c");  // trail '\\'
    EXPECT_EQ(Json::Parse(("\"" + lead + "\x80\xff\\t\"").c_str()).AsString(), lead + "\x80\xff\\t");
    EXPECT_EQ(ParseError("\"" + lead + "\tb\""), "SyntaxError: Unexpected token 9(ASCII) at pos " + at);
    EXPECT_EQ(ParseError("\"" + lead + "\x7f\""), "SyntaxError: Unexpected token 127(ASCII) at pos " + at);
    EXPECT_EQ(ParseError("\"" + lead), "SyntaxError: Unexpected end of input");
    // The backslash is at before + 1, then u, 1 and 2, so g is at before + 5.
    EXPECT_EQ(ParseError("\"" + lead + "\\u12g4\""),
              "SyntaxError: Unexpected token g at pos " + std::to_string(before + 5));
    EXPECT_EQ(ParseError("\"" + lead + "\\q" + lead + "\""),
              "SyntaxError: Unexpected token q at pos " + std::to_string(before + 2));
  }
}

// More members than a few: sorted by key all the same, the first of a
// repeated key kept.
TEST(Json, ManyMembersAreSortedAndTheFirstOfARepeatedKeyStays) {
  std::string text = "{", expected = "{ ";
  // Adding 100 keeps every number at three digits, so byte order equals numeric order. Keys go in
  // from k139 down to k100, and the next loop repeats each with value 0, which must not replace
  // the first.
  for (int i = 39; i >= 0; --i) text += "\"k" + std::to_string(100 + i) + "\": " + std::to_string(i) + ", ";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(100 + i) + "\": 0, ";
  text += "\"a\": 1}";
  expected += "\"a\": 1";
  for (int i = 0; i < 40; ++i) expected += ", \"k" + std::to_string(100 + i) + "\": " + std::to_string(i);
  EXPECT_EQ(RoundTrip(text.c_str()), expected + " }");
  Json value = Json::Parse(text.c_str());
  EXPECT_EQ(value["k117"].Serialize(), "17");
  // Adding a key after parsing must keep the order too: "k117" is a prefix of "k1175" and sorts
  // before it, and '7' is less than '8' in "k118".
  value["k1175"] = "x";  // between k117 and k118
  EXPECT_NE(value.Serialize().find("\"k117\": 17, \"k1175\": \"x\", \"k118\": 18"), std::string::npos);
}

TEST(Json, NestingDeeperThanTheLimitIsASyntaxError) {
  const int limit = 512;
  const std::string ok = std::string(limit, '[') + std::string(limit, ']');
  // 512 levels are still accepted; the outermost array has one element.
  EXPECT_EQ(Json::Parse(ok.c_str()).Size(), 1);
  const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
  // Position 512 is the 513th bracket, the first one past the limit.
  EXPECT_EQ(ParseError(deep), "SyntaxError: Unexpected token [ at pos 512");
  std::string objects;
  // The loop includes the limit itself and so opens 513 objects. Only the first 32 characters of
  // the message are compared, up to the brace and before the position.
  for (int i = 0; i <= limit; ++i) objects += "{\"a\":";
  EXPECT_EQ(ParseError(objects + "1" + std::string(limit + 1, '}')).substr(0, 32), "SyntaxError: Unexpected token { ");
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_NE(ParseError(std::string(1 << 20, '[')), "no error");
}

TEST(Json, StringsFromTheParserKeepTheirEscapes) {
  Json v = Json::Parse("\"\\n\"");
  // The parser does not decode escapes: the value is a backslash and an n, two characters, and is
  // written back unchanged.
  EXPECT_EQ(v.AsString(), "\\n");
  EXPECT_EQ(v.Serialize(), "\"\\n\"");
  Json key = Json::Parse(R"({"a\"b": "x"})");
  // The lookup key holds a bare quote while the parsed one is spelled with a backslash, so keys
  // must be compared by meaning, not by stored bytes.
  EXPECT_EQ(key["a\"b"].AsString(), "x");  // a key from C++ finds the parsed key it equals
  EXPECT_EQ(key.Serialize(), R"({ "a\"b": "x" })");
}

TEST(Json, TextSetFromCxxIsEscapedWhenWritten) {
  Json root = Json::Parse("{}");
  // These are real characters, not escapes. AsString returns them as set, and escaping happens
  // only in Serialize.
  root["name"] = "CN=\"Zhang\" \\ O=x\n\x01\x7f";
  EXPECT_EQ(root["name"].AsString(), "CN=\"Zhang\" \\ O=x\n\x01\x7f");
  root["k\"ey"] = "v";
  root["gbk"] = "\x81\x5c\xd3\xa1";  // a GBK character whose trail byte is a backslash
  EXPECT_EQ(root.Serialize(),
            "{ \"gbk\": \"\x81\x5c\xd3\xa1\", \"k\\\"ey\": \"v\", "
            "\"name\": \"CN=\\\"Zhang\\\" \\\\ O=x\\n\\u0001\\u007f\" }");
  // Our own parser reads the text back, the GBK character whole.
  Json back = Json::Parse(root.Serialize().c_str());
  // After the round trip AsString gives the escaped spelling, so it differs from what was set
  // although the JSON value is the same. Code that needs the plain text has to decode it.
  EXPECT_EQ(back["name"].AsString(), "CN=\\\"Zhang\\\" \\\\ O=x\\n\\u0001\\u007f");
  EXPECT_EQ(back["gbk"].AsString(), "\x81\x5c\xd3\xa1");
  EXPECT_EQ(Json::Parse("\"\x81\x5c\"").AsString(), "\x81\x5c");
  EXPECT_EQ(Json::Parse("\"\xb0\"").AsString(), "\xb0");  // a lead byte without its trail
  // The length of the std::string counts, so the zero byte does not end the text and is written as
  // an escape.
  EXPECT_EQ(Json(std::string("a\0b", 3)).Serialize(), "\"a\\u0000b\"");
}

TEST(Json, PythonReadsTheWrittenText) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  Json root = Json::Parse("{}");
  Json list = Json::Parse("[]");
  const std::string texts[] = {"plain", "quote \" and \\ backslash", "tab\tnewline\ncr\r",
                               std::string("\x01\x1f\x7f\b\f", 5), "\x81\x5c\xd3\xa1\xd5\xc2"};
  for (const auto& text : texts) {
    Json record = Json::Parse("{}");
    record["strCertDN"] = text.c_str();
    list.PushBack(record);
  }
  root["CertAndSeallist"] = list;
  root["parsed"] = Json::Parse(R"(["\u00e9\/\\\"\n"])");
  const std::string text = root.Serialize();

  // Python has to decode its input as GBK, otherwise the two-byte characters would not be read as
  // the texts that were set.
  auto tool = testsupport::Run("PYTHONIOENCODING=gbk python3 -m json.tool >/dev/null", text);
  EXPECT_EQ(tool.exitCode, 0) << text;
  // The values python reads are the texts as set, hexadecimal in GBK.
  auto values = testsupport::Run(
      "PYTHONIOENCODING=gbk python3 -c 'import json,sys; v=json.load(sys.stdin); "
      "print(\" \".join(r[\"strCertDN\"].encode(\"gbk\").hex() for r in v[\"CertAndSeallist\"]), "
      "v[\"parsed\"][0].encode(\"utf-8\").hex())'",
      text);
  ASSERT_EQ(values.exitCode, 0);
  std::string expected;
  for (const auto& t : texts) {
    // unsigned char matters here: a negative char would print as eight hex digits instead of two.
    for (unsigned char c : t) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      expected += hex;
    }
    expected += ' ';
  }
  // Python decoded the escapes: c3a9 is the UTF-8 of U+00E9, then slash, backslash, quote and line
  // feed. The space after each text matches the separators python prints.
  EXPECT_EQ(values.out, expected + "c3a92f5c220a\n");
}

TEST(Json, CopiesAreDeepAndMovesTakeTheValue) {
  Json original = Json::Parse(R"({"a": [1, 2], "s": "x"})");
  Json copy(original);  // a plain copy leaves its source whole
  // Changes a nested array, which a copy sharing its children would also change in the original.
  copy["a"].PushBack(Json(3.0));
  copy["s"] = "y";
  EXPECT_EQ(original.Serialize(), R"({ "a": [ 1, 2 ], "s": "x" })");
  EXPECT_EQ(copy.Serialize(), R"({ "a": [ 1, 2, 3 ], "s": "y" })");

  Json assigned;
  assigned = original;
  // Self-assignment must not drop the value before it is read.
  assigned = assigned;
  EXPECT_EQ(assigned.Serialize(), original.Serialize());

  Json moved(std::move(original));
  EXPECT_EQ(moved.Serialize(), R"({ "a": [ 1, 2 ], "s": "x" })");
  EXPECT_TRUE(original.IsNull());                 // NOLINT(bugprone-use-after-move)
  // A moved-from value reports null and its kind at once, so test it with IsNull and not by Type.
  // Clear, by contrast, sets the kind to kNull.
  EXPECT_EQ(original.Type(), Json::kObject);      // keeps its kind
  EXPECT_THROW(original.GetObject(), Json::BadConversionException);

  Json self = Json::Parse("{\"t\": \"abc\"}");
  // The pointer leads into the string being replaced, so the assignment must take its copy before
  // it lets go of the old text.
  self["t"] = self["t"].GetString().c_str();  // text inside the value it replaces
  EXPECT_EQ(self["t"].AsString(), "abc");
}

TEST(Json, PushBackWrapsAnyValueThatIsNotAnArray) {
  Json null;
  null.PushBack(Json(1.0));
  // Null counts as a value and becomes the first element; it is not treated as an empty array.
  EXPECT_EQ(null.Serialize(), "[ null, 1 ]");
  Json array = Json::Parse("[]");
  array.PushBack(Json("a"));
  EXPECT_EQ(array.Serialize(), "[ \"a\" ]");
  Json string("s");
  // Argument and target are the same object, so the argument has to be copied before the target
  // turns into an array.
  string.PushBack(string);
  EXPECT_EQ(string.Serialize(), "[ \"s\", \"s\" ]");
  // The array receives a copy of its state before the call, so one level is added and no cycle
  // arises.
  array.PushBack(array);
  EXPECT_EQ(array.Serialize(), "[ \"a\", [ \"a\" ] ]");
  EXPECT_EQ(Json(true).Size(), 1);
  EXPECT_EQ(array.Size(), 2);
}

TEST(Json, AccessByKindAndMissingKeys) {
  Json root = Json::Parse(R"({"CAlist": [{"Devlist": ["d1", "d2"]}], "n": 1})");
  // This reference is used again after root has gained the key "missing", so adding a member must
  // leave nested values where they are.
  Json& devices = root["CAlist"][0]["Devlist"];
  ASSERT_TRUE(devices.IsArray());
  EXPECT_EQ(devices.Size(), 2);
  EXPECT_EQ(devices[1].AsString(), "d2");
  EXPECT_TRUE(root["missing"].IsNull());  // reading adds it
  EXPECT_EQ(root.Serialize(), R"({ "CAlist": [ { "Devlist": [ "d1", "d2" ] } ], "missing": null, "n": 1 })");

  EXPECT_THROW(root["n"].AsString(), Json::BadConversionException);
  EXPECT_THROW(root["n"][0], Json::BadConversionException);
  EXPECT_THROW(root["n"]["x"], Json::BadConversionException);
  // A null value does not turn into an object when indexed by key; it throws, as a number does.
  EXPECT_THROW(root["missing"]["x"], Json::BadConversionException);
  EXPECT_THROW(devices[2], std::out_of_range);
  EXPECT_THROW(devices[-1], std::out_of_range);
  EXPECT_STREQ(Json::BadConversionException().what(), "a bad conversion");
  EXPECT_EQ(Json(std::string("s")).Size(), 1);
  Json cleared = root;
  cleared.Clear();
  EXPECT_EQ(cleared.Type(), Json::kNull);
  EXPECT_EQ(cleared.Serialize(), "null");
}

// Numbers are read and written with '.' whatever LC_NUMERIC says.
TEST(Json, NumbersIgnoreTheProcessLocale) {
  testsupport::TempDir dir;
  auto made = testsupport::Run("localedef -i de_DE -f UTF-8 " + testsupport::ShellQuote(dir.File("de_DE.UTF-8")) +
                               " >/dev/null 2>&1");
  // glibc looks for compiled locales in LOCPATH, so it must be set before setlocale is called.
  setenv("LOCPATH", dir.path().c_str(), 1);
  if (made.exitCode != 0 || !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  // Shows that printf itself writes a comma under this locale; otherwise the check below would
  // prove nothing.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  const bool comma = std::string(probe) == "0,5";
  const std::string text = Json::Parse("[0.5, -1.25e2, 3.75]").Serialize();
  // The locale belongs to the whole process, so it is put back before any expectation, and a
  // failure cannot leak it into later tests.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_TRUE(comma);
  EXPECT_EQ(text, "[ 0.5, -125, 3.75 ]");
}

}  // namespace
