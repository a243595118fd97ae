// The certificate-and-seal list texts: their exact layout, escapes, and
// python's json as the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seals/cert_seal_json.h"
#include "support/json_peer.h"
#include "support/process.h"

namespace {

using testsupport::PythonJsonValue;

// The suffix makes most values differ between fields and records, so a swapped field shows in the
// output. For "1" the subject is "CN=User1,C=CN" and the serial "0a01".
CertSealRecord Record(const std::string& n) {
  CertSealRecord rec;
  rec.strDevDLLname = "SoftSKF.dll";
  rec.strDevname = "Dev" + n;
  rec.strDevAppname = "App" + n;
  rec.strDevConname = "Con" + n;
  rec.strCertDN = "CN=User" + n + ",C=CN";
  rec.strCertSN = "0a0" + n;
  rec.strCertAlg = "SM2";
  rec.CertType = "2";
  rec.strDevKeyID = "SN" + n;
  rec.strCertBase64 = "MIIB" + n;
  return rec;
}

// The first record fills both picture sources with different data: the plain writer must take
// strSealimage and the other writer the seals list. The second record has neither, which shows how
// each form writes nothing.
std::vector<CertSealRecord> TwoRecords() {
  std::vector<CertSealRecord> list = {Record("1"), Record("2")};
  list[0].strSealimage = "iVBO";
  list[0].seals = {"R0lG", "Qk0="};
  list[1].strCertAlg = "RSA";
  return list;
}

TEST(CertSealJson, TwoRecordsInTheWritersLayout) {
  // The whole text is compared, so spacing and key order count too. Keys stand in ASCII order,
  // capitals before small letters, which puts strDevKeyID ahead of strDevname.
  EXPECT_EQ(CertSealListToJson(TwoRecords()),
            "{ \"CertAndSeallist\": [ "
            "{ \"CertType\": \"2\", \"strCertAlg\": \"SM2\", \"strCertBase64\": \"MIIB1\", \"strCertDN\": "
            "\"CN=User1,C=CN\", \"strCertSN\": \"0a01\", \"strDevAppname\": \"App1\", \"strDevConname\": \"Con1\", "
            "\"strDevDLLname\": \"SoftSKF.dll\", \"strDevKeyID\": \"SN1\", \"strDevname\": \"Dev1\", "
            "\"strSealimage\": \"iVBO\" }, "
            "{ \"CertType\": \"2\", \"strCertAlg\": \"RSA\", \"strCertBase64\": \"MIIB2\", \"strCertDN\": "
            "\"CN=User2,C=CN\", \"strCertSN\": \"0a02\", \"strDevAppname\": \"App2\", \"strDevConname\": \"Con2\", "
            "\"strDevDLLname\": \"SoftSKF.dll\", \"strDevKeyID\": \"SN2\", \"strDevname\": \"Dev2\", "
            "\"strSealimage\": \"\" } ] }");
  // Here strSealimage is an array. Each seal name is built from its position, counted from 0, and
  // a record without seals gives an array holding just two spaces.
  EXPECT_EQ(CertSealListToJsonWithSeals(TwoRecords()),
            "{ \"CertAndSeallist\": [ "
            "{ \"CertType\": \"2\", \"strCertAlg\": \"SM2\", \"strCertBase64\": \"MIIB1\", \"strCertDN\": "
            "\"CN=User1,C=CN\", \"strCertSN\": \"0a01\", \"strDevAppname\": \"App1\", \"strDevConname\": \"Con1\", "
            "\"strDevDLLname\": \"SoftSKF.dll\", \"strDevKeyID\": \"SN1\", \"strDevname\": \"Dev1\", "
            "\"strSealimage\": [ { \"sealBase64\": \"R0lG\", \"sealName\": \"QOVASeal0\" }, "
            "{ \"sealBase64\": \"Qk0=\", \"sealName\": \"QOVASeal1\" } ] }, "
            "{ \"CertType\": \"2\", \"strCertAlg\": \"RSA\", \"strCertBase64\": \"MIIB2\", \"strCertDN\": "
            "\"CN=User2,C=CN\", \"strCertSN\": \"0a02\", \"strDevAppname\": \"App2\", \"strDevConname\": \"Con2\", "
            "\"strDevDLLname\": \"SoftSKF.dll\", \"strDevKeyID\": \"SN2\", \"strDevname\": \"Dev2\", "
            "\"strSealimage\": [  ] } ] }");
}

TEST(CertSealJson, TheEmptyList) {
  EXPECT_EQ(CertSealListToJson({}), "{ \"CertAndSeallist\": [  ] }");
  EXPECT_EQ(CertSealListToJsonWithSeals({}), "{ \"CertAndSeallist\": [  ] }");
}

// Texts of certificates and keys are escaped; the library name and the
// pictures, read from JSON, keep their escapes.  python reads back what
// each field held (GBK "\x95\x5c" is one character whose second byte is '\').
TEST(CertSealJson, RawTextsEscapedJsonTextsAsWritten) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  CertSealRecord rec = Record("1");
  // The quote, the single backslash and the control bytes must be escaped, but the 0x5c after 0x95
  // must not. An escaper working byte by byte would double it and break the character.
  rec.strCertDN = "CN=\"Q\\\x95\x5c\x01\t\n,O=\xb9\xab\xcb\xbe";
  rec.strDevname = "dev\x7f";
  rec.strDevAppname = "a\\b";
  rec.strDevConname = "{\"x\"}";
  rec.strCertSN = "0a\r";
  rec.strDevKeyID = std::string("k\x1f", 2);
  // The field holds a backslash and "u0053", the JSON escape for "S". Escaping it again would make
  // the reader see the escape itself instead of "SoftSKF.dll".
  rec.strDevDLLname = "Soft\\u0053KF.dll";
  rec.strSealimage = "iV\\/BO";
  // The first seal is valid JSON string content and passes through unchanged. The second has a
  // bare quote, which would end the string early, so it is escaped.
  rec.seals = {"R0\\/lG", "bad\"text"};
  const std::string plain = CertSealListToJson({rec});
  const std::string sealed = CertSealListToJsonWithSeals({rec});
  EXPECT_NE(plain.find("\"strCertDN\": \"CN=\\\"Q\\\\\x95\x5c\\u0001\\t\\n,O=\xb9\xab\xcb\xbe\""), std::string::npos)
      << plain;
  EXPECT_NE(plain.find("\"strDevDLLname\": \"Soft\\u0053KF.dll\""), std::string::npos);
  EXPECT_NE(plain.find("\"strSealimage\": \"iV\\/BO\""), std::string::npos);

  const struct {
    const std::string* text;
    // Placed between [' and '] in the python expression. A path such as
    // strSealimage'][0]['sealBase64 closes one subscript and opens the next, and so reaches into
    // the array.
    std::string path;
    std::string value;
  } cases[] = {
      {&plain, "strCertDN", rec.strCertDN},
      {&plain, "strDevname", rec.strDevname},
      {&plain, "strDevAppname", rec.strDevAppname},
      {&plain, "strDevConname", rec.strDevConname},
      {&plain, "strCertSN", rec.strCertSN},
      {&plain, "strDevKeyID", rec.strDevKeyID},
      {&plain, "strDevDLLname", "SoftSKF.dll"},
      {&plain, "strSealimage", "iV/BO"},
      {&sealed, "strSealimage'][0]['sealBase64", "R0/lG"},
      // Not JSON string content: written as plain text.
      {&sealed, "strSealimage'][1]['sealBase64", "bad\"text"},
      {&sealed, "strDevDLLname", "SoftSKF.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PythonJsonValue(*c.text, "d['CertAndSeallist'][0]['" + c.path + "']"), c.value);
  }
}

// A raw text may hold bytes that are no part of a GBK character (a lone
// lead byte at the end of a field, 0x80, 0xff): each is written as \u00XX,
// so that the list still decodes as GBK.
TEST(CertSealJson, BytesOutsideGbkStillGiveAGbkText) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  CertSealRecord rec = Record("1");
  rec.strDevKeyID = "SN\x95";
  // 0x95 is a lead byte, but the quote after it cannot be a second byte. The lead must be escaped
  // alone and the quote still treated as a quote, or the string would end there. The final pair
  // 0xb9 0xab is a real character and stays as it is.
  rec.strDevConname = "c\x95\"\x80\xff\xb9\xab";
  rec.strCertDN = "CN=\xff,O=\x80";
  // Comparing code points keeps unprintable characters out of the expected text. 0x95 comes back
  // as 149, 0x80 as 128 and 0xff as 255, while the pair 0xb9 0xab decodes to the single value
  // 20844.
  const std::string ords =
      "[[ord(c) for c in d['CertAndSeallist'][0][k]] for k in ('strDevKeyID', 'strDevConname', 'strCertDN')]";
  const std::string expected = "[[83, 78, 149], [99, 149, 34, 128, 255, 20844], [67, 78, 61, 255, 44, 79, 61, 128]]";
  for (const std::string& text : {CertSealListToJson({rec}), CertSealListToJsonWithSeals({rec})}) {
    EXPECT_NE(text.find("\"strDevKeyID\": \"SN\\u0095\""), std::string::npos) << text;
    EXPECT_EQ(PythonJsonValue(text, ords), expected) << text;
  }
}

}  // namespace
