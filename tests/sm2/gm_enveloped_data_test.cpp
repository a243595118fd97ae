// BuildGMEnvelopedData and ParseGMEnvelopedData: the message read by
// `openssl asn1parse` and opened with `openssl pkeyutl` and `openssl enc`
// alone, an envelope written by hand in Python around OpenSSL's ciphertext
// read back, and the parser's answers on good and broken messages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_enveloped_data.h"
#include "sm2/gm/gm_message_parts.h"
#include "sm2/gm/gm_oid.h"
#include "support/asn1_parse.h"
#include "support/cert_maker.h"
#include "support/gm_envelope_peer.h"
#include "support/gm_messages.h"
#include "support/process.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using testsupport::AsnLine;
using testsupport::Base64;
using testsupport::Bytes;
using testsupport::FromBase64;
using testsupport::ShellQuote;

// The record is a 32-byte IV field followed by three 4-byte numbers at offsets 32, 36 and 40: 32 +
// 3 * 4 = 44.
constexpr size_t kParamSize = 44;

// The parameter record of the envelope exports: the IV, IVLen 16,
// PaddingType 1, FeedBitLen 0.
Bytes Param(const Bytes& iv) {
  // The zero fill does part of the work. It supplies the unused second half of the IV field, the
  // upper bytes of the two numbers set below and the whole of FeedBitLen. Setting just the first
  // byte of a number relies on little-endian order. The IV must not exceed 32 bytes, or it would
  // run into IVLen.
  Bytes param(kParamSize, 0);
  std::copy(iv.begin(), iv.end(), param.begin());
  param[32] = 16;
  param[36] = 1;
  return param;
}

using testsupport::Bin;
using testsupport::Text;

class GMEnvelopedData : public testsupport::GMEnvelopePeer {
 protected:
  CString Build(ULONG algId, const Bytes& param, const Bytes& blob, const Bytes& content) {
    CString out;
    // This is an EXPECT because an ASSERT cannot be used in a function that returns a value. After
    // a failed build the test goes on with whatever out holds, so a failure reported here explains
    // the ones that follow it.
    EXPECT_EQ(BuildGMEnvelopedData(algId, param.data(), blob.data(), static_cast<int>(blob.size()),
                                   recipient_.der.data(), static_cast<int>(recipient_.der.size()), content.data(),
                                   static_cast<int>(content.size()), out),
              GmEnvelopeBuild::kOk);
    return out;
  }

  // A message over random content with a wrapped random key.
  CString AnyMessage() {
    // Forty bytes are not a whole number of 16-byte SM4 blocks. The builder takes the content as
    // finished ciphertext and does not check its length against the cipher.
    return Build(SGD_SMS4_ECB, Param(testsupport::RandomBytes(16)),
                 testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16))), testsupport::RandomBytes(40));
  }
};

TEST_F(GMEnvelopedData, MessageReadsWithOpenssl) {
  const Bytes param = Param(testsupport::RandomBytes(16));
  const CString message = Build(SGD_SMS4_ECB, param, testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16))),
                                testsupport::RandomBytes(48));
  const std::string der = testsupport::DerFileOfBase64(message.str(), dir_.File("m.der"));
  std::vector<std::string> shape;
  // The listing is reduced to an outline so that it can be compared with fixed lines. The octet
  // strings hold random bytes, so their hex dumps are cut off. A line without a dump stays whole,
  // since find then returns npos.
  for (const std::string& line : testsupport::Skeleton(testsupport::AsnParse(der, "-i"), 6)) {
    shape.push_back(line.substr(0, line.find("[HEX DUMP]")));
  }
  std::vector<std::string> expected = {
      "d=0 SEQUENCE", "d=1 OBJECT :1.2.156.10197.6.1.4.2.3", "d=1 cont [ 0 ]", "d=2 SEQUENCE", "d=3 INTEGER :01",
      "d=3 SET",  // recipient infos
  };
  // The recipient info sits between the opening lines and the content info. Its outline comes from
  // the shared fixture, so the list has to be put together in this order.
  for (const std::string& line : RecipientInfoOutline()) expected.push_back(line);
  for (const char* line : {
           "d=3 SEQUENCE",
           "d=4 OBJECT :1.2.156.10197.6.1.4.2.5",
           "d=4 SEQUENCE",
           "d=5 OBJECT :1.2.156.10197.1.104",
           "d=5 OCTET STRING ",
           "d=4 cont [ 0 ]",
       }) {
    expected.push_back(line);
  }
  EXPECT_EQ(shape, expected);
}

// A complete opening by OpenSSL alone: the wrapped key from the recipient
// info decrypts with `openssl pkeyutl`, and the content, with the IV that the
// parameter record carries, with `openssl enc`.
TEST_F(GMEnvelopedData, OpensslOpensWhatWasBuilt) {
  const struct {
    ULONG algId;
    const char* mode;
  } cases[] = {{SGD_SMS4_ECB, "ecb"}, {SGD_SMS4_CBC, "cbc"}};
  // Both modes run because the message names just the cipher. The mode is known here from the
  // table and is handed to OpenSSL separately.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const Bytes key = testsupport::RandomBytes(16), iv = testsupport::RandomBytes(16);
    const Bytes plain = Bin("an envelope's content, opened by OpenSSL alone");
    // The last argument chooses the direction: false encrypts here, and true decrypts at the end
    // of the loop.
    const Bytes content = PeerSm4(c.mode, key, iv, plain, false);
    const Bytes blob = testsupport::CipherBlob(PeerWrap(key));
    const std::string derFile =
        testsupport::DerFileOfBase64(Build(c.algId, Param(iv), blob, content).str(), dir_.File("m.der"));
    const std::string der = testsupport::ReadFile(derFile);
    const std::vector<AsnLine> lines = testsupport::AsnParse(derFile);
    const AsnLine* wrapped = nullptr;
    const AsnLine* param = nullptr;
    const AsnLine* encrypted = nullptr;
    for (const AsnLine& l : lines) {
      // Two octet strings lie at depth 5, and the conditional picks the pointer to fill. The first
      // one met goes to wrapped; once that is set, the next goes to param. This relies on the
      // recipient infos standing before the content info in the message.
      if (l.depth == 5 && l.text.rfind("OCTET STRING", 0) == 0) (wrapped ? param : wrapped) = &l;
      if (l.depth == 4 && l.text == "cont [ 0 ]") encrypted = &l;
    }
    // The three pointers are dereferenced below, so the test must stop here if one of the elements
    // was not found.
    ASSERT_TRUE(wrapped && param && encrypted);
    const Bytes opened = PeerUnwrap(Bin(testsupport::ContentOf(der, *wrapped)));
    EXPECT_EQ(opened, key);
    const Bytes record = Bin(testsupport::ContentOf(der, *param));
    ASSERT_EQ(record, Param(iv));
    // The IV is cut by the length that the record itself carries: the octet at offset 32 is 16, so
    // the first 16 of the 32 IV bytes are used.
    const Bytes carriedIv(record.begin(), record.begin() + record[32]);
    EXPECT_EQ(PeerSm4(c.mode, opened, carriedIv, Bin(testsupport::ContentOf(der, *encrypted)), true), plain);
  }
}

TEST_F(GMEnvelopedData, ParseGivesBackWhatWasBuilt) {
  // The object identifier in the message names the cipher without its mode, so several built ids
  // come back as one. For example, 0x401, 0x402 and 0x410 are all written as SM4 and parsed as
  // 0x401. A caller who needs the mode cannot learn it from the parsed id.
  const struct {
    ULONG built;
    ULONG parsed;
    const char* oid;
  } cases[] = {
      {0x101, 0x101, gm::kOidSm1},   {0x102, 0x101, gm::kOidSm1},   {0x110, 0x101, gm::kOidSm1},
      {0x201, 0x201, gm::kOidSsf33}, {0x210, 0x201, gm::kOidSsf33}, {0x401, 0x401, gm::kOidSm4},
      {0x402, 0x401, gm::kOidSm4},   {0x410, 0x401, gm::kOidSm4},
  };
  const Bytes blob = testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.built);
    const Bytes param = Param(testsupport::RandomBytes(16));
    const Bytes content = testsupport::RandomBytes(33);
    const CString message = Build(c.built, param, blob, content);
    // The strings start filled so that the comparisons below also show that the parser replaces
    // what they held and does not append to it.
    CString serial = "x", text = "x", key = "x";
    ULONG algId = 0;
    Bytes record(kParamSize, 0xEE);
    ASSERT_EQ(ParseGMEnvelopedData(message, serial, text, key, &algId, record.data()), GmEnvelopeParse::kOk);
    // The leading 00 is the octet that DER puts before 0x80 to keep the integer positive. The
    // parser returns the serial with it, so a comparison with a serial written as 80112233 would
    // fail.
    EXPECT_EQ(serial.str(), "0080112233");
    EXPECT_EQ(text.str(), Base64(content));
    // The message holds the wrapped key as a DER structure, yet the parser hands back the same
    // 256-byte blob that went into the builder. The two conversions must therefore undo each other
    // exactly.
    EXPECT_EQ(key.str(), Base64(blob));
    EXPECT_EQ(algId, c.parsed);
    EXPECT_EQ(record, param);
    EXPECT_EQ(std::string(GMSymmAlgOid(c.built)), c.oid);
  }
}

// A writer other than ours: Python puts the envelope together by hand
// around `openssl pkeyutl -encrypt` output (NULL key encryption parameters,
// the data type as content type).
TEST_F(GMEnvelopedData, ParsesAnEnvelopeWrittenByHand) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  const Bytes param = Param(testsupport::RandomBytes(16));
  const Bytes content = testsupport::RandomBytes(64);
  std::vector<std::string> fields;
  const Bytes der =
      PeerMessage("enveloped", {recipient_.der, PeerWrap(testsupport::RandomBytes(16)), content, param}, fields);
  // The script reports the values it wrote through fields. The count is checked first because the
  // references below index all five.
  ASSERT_EQ(fields.size(), 5u);
  const std::string &serialHex = fields[0], &x = fields[1], &y = fields[2], &hash = fields[3], &cipher = fields[4];

  CString serial, text, key;
  ULONG algId = 0;
  Bytes record(kParamSize, 0);
  ASSERT_EQ(ParseGMEnvelopedData(Base64(der).c_str(), serial, text, key, &algId, record.data()), GmEnvelopeParse::kOk);
  EXPECT_EQ(serial.str(), serialHex);
  EXPECT_EQ(text.str(), Base64(content));
  EXPECT_EQ(algId, SGD_SMS4_ECB);
  EXPECT_EQ(record, param);
  const Bytes blob = FromBase64(key.str());
  // The size is checked before the cast, since the structure is read straight from these bytes: 64
  // + 64 for the coordinates, 32 for the hash, 4 for the length and 92 for the cipher make 256.
  ASSERT_EQ(blob.size(), 256u);
  const auto* b = reinterpret_cast<const ECCCIPHERBLOB*>(blob.data());
  // A 32-byte coordinate is right-aligned in its 64-byte field. The first 32 bytes are therefore
  // zero and the value starts at offset 32.
  EXPECT_EQ(testsupport::ToHex(b->XCoordinate, 32), std::string(64, '0'));
  // The script's hex goes through FromHex and ToHex so that both sides are written in the same
  // letter case.
  EXPECT_EQ(testsupport::ToHex(b->XCoordinate + 32, 32), testsupport::ToHex(testsupport::FromHex(x)));
  EXPECT_EQ(testsupport::ToHex(b->YCoordinate + 32, 32), testsupport::ToHex(testsupport::FromHex(y)));
  EXPECT_EQ(testsupport::ToHex(b->HASH, 32), testsupport::ToHex(testsupport::FromHex(hash)));
  // SM2 ciphertext is as long as its plaintext, so a 16-byte key gives a CipherLen of 16.
  EXPECT_EQ(b->CipherLen, 16u);
  EXPECT_EQ(testsupport::ToHex(b->Cipher, 16), testsupport::ToHex(testsupport::FromHex(cipher)));
}

// Decodes the message, lets change edit the structure and encodes the result as a new message; the
// one passed in is left alone. The d2i, i2d and free functions must all belong to the type named
// in the template argument.
CString Altered(const CString& message, const std::function<void(GM_SM2P7EnvelopedData*)>& change) {
  return testsupport::Altered<GM_SM2P7EnvelopedData>(message, d2i_GM_SM2P7EnvelopedData, i2d_GM_SM2P7EnvelopedData,
                                                     GM_SM2P7EnvelopedData_free, change);
}

// This pointer and the one from FirstRecipient point into the message and are owned by it. They
// are valid only inside the change callback.
GM_EncryptedContentInfo* Content(GM_SM2P7EnvelopedData* m) { return m->endata->encryptedcontentinfo; }
PKCS7_RECIP_INFO* FirstRecipient(GM_SM2P7EnvelopedData* m) {
  // On an empty stack this returns null, so it must not be used on a message whose recipient has
  // been removed.
  return sk_PKCS7_RECIP_INFO_value(m->endata->recipientinfo, 0);
}

void SetParameter(GM_SM2P7EnvelopedData* m, const Bytes& bytes) {
  ASN1_OCTET_STRING* s = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(s, bytes.data(), static_cast<int>(bytes.size()));
  // ASN1_TYPE_set takes over the string and frees the value it replaces, so s must not be freed
  // here. The parameter has to exist already, because it is changed in place.
  ASN1_TYPE_set(Content(m)->algorithm->parameter, V_ASN1_OCTET_STRING, s);
}

Bytes WithDer(const CString& message, const Bytes& tail) {
  // The added bytes lie after the end that the outer DER length gives. The message itself stays
  // well formed, and the parser can reject the result only by noticing that not all of the input
  // was used.
  Bytes der = FromBase64(message.str());
  der.insert(der.end(), tail.begin(), tail.end());
  return der;
}

TEST_F(GMEnvelopedData, ParserAnswersOnEveryForm) {
  const CString good = AnyMessage();
  const Bytes record(kParamSize, 0xEE);
  // AnyMessage keeps its random IV to itself, so the expected record is read back from the good
  // message. Rows that expect goodParam therefore show that the alteration did not disturb the
  // record.
  const Bytes goodParam = [&] {
    CString s, t, k;
    ULONG id = 0;
    Bytes r = record;
    EXPECT_EQ(ParseGMEnvelopedData(good, s, t, k, &id, r.data()), GmEnvelopeParse::kOk);
    return r;
  }();
  // Sixteen parameter octets overwrite the first 16 bytes of the caller's record, and the other 28
  // keep their 0xEE.
  Bytes sixteenSet = record;
  std::fill(sixteenSet.begin(), sixteenSet.begin() + 16, 0x16);
  // Fifty parameter octets are more than the record holds. The parser must stop at 44, since the
  // caller's buffer ends there.
  Bytes cutAt44(50, 0x44);
  // These two serials stand on either side of the limit: 1023 octets are accepted and 1024 are
  // refused.
  const Bytes longSerial(1024, 0x11), longestSerial(1023, 0x11);
  // The rows also show how far the parser gets before it fails. The algorithm and record are given
  // out first, then the content, the serial and the key. A missing recipient thus still yields the
  // content, and a broken wrapped key still yields content and serial. Callers must go by the
  // return code and not by whether an output is filled.
  const struct {
    const char* what;
    CString message;
    GmEnvelopeParse code;
    // An algorithm that is none of the known ciphers is no error: the SM3 row is answered with kOk
    // and the id 1.
    ULONG algId;                // 0: left alone
    Bytes param;                // what the record then holds
    bool content, serial, key;  // outputs written
  } cases[] = {
      {"empty", "", GmEnvelopeParse::kNotMessage, 0, record, false, false, false},
      {"not Base64 of a message", "QUJDRA==", GmEnvelopeParse::kNotMessage, 0, record, false, false, false},
      {"truncated", CString(good.str().substr(0, good.GetLength() / 2)), GmEnvelopeParse::kNotMessage, 0, record, false,
       false, false},
      {"a trailing byte", Base64(WithDer(good, {0x00})).c_str(), GmEnvelopeParse::kNotMessage, 0, record, false, false,
       false},
      {"the message twice", Base64(WithDer(good, FromBase64(good.str()))).c_str(), GmEnvelopeParse::kNotMessage, 0,
       record, false, false, false},
      {"the text twice", CString(good.str() + good.str()), GmEnvelopeParse::kNotMessage, 0, record, false, false,
       false},
      {"an indefinite length inside", Base64(testsupport::WithIndefiniteInner(FromBase64(good.str()))).c_str(),
       GmEnvelopeParse::kNotMessage, 0, record, false, false, false},
      {"another type", Altered(good, [](auto* m) { gm::SetObject(&m->type, gm::kOidSignedEnvelopedData); }),
       GmEnvelopeParse::kWrongType, 0, record, false, false, false},
      {"no encrypted content",
       Altered(good,
               [](auto* m) {
                 // The field is freed and then set to null. Null makes the encoder leave the
                 // optional element out, and it keeps the later release of the whole message from
                 // freeing the string a second time.
                 ASN1_OCTET_STRING_free(Content(m)->encryptedContent);
                 Content(m)->encryptedContent = nullptr;
               }),
       GmEnvelopeParse::kNoContent, SGD_SMS4_ECB, goodParam, false, false, false},
      {"empty encrypted content",
       Altered(good, [](auto* m) { ASN1_OCTET_STRING_set(Content(m)->encryptedContent, nullptr, 0); }),
       GmEnvelopeParse::kNoContent, SGD_SMS4_ECB, goodParam, false, false, false},
      {"no recipient",
       Altered(good, [](auto* m) { PKCS7_RECIP_INFO_free(sk_PKCS7_RECIP_INFO_pop(m->endata->recipientinfo)); }),
       GmEnvelopeParse::kNoRecipient, SGD_SMS4_ECB, goodParam, true, false, false},
      {"wrapped key not DER",
       Altered(good, [](auto* m) { ASN1_OCTET_STRING_set(FirstRecipient(m)->enc_key, (const unsigned char*)"xy", 2); }),
       GmEnvelopeParse::kBadKey, SGD_SMS4_ECB, goodParam, true, true, false},
      {"serial of 1024 octets",
       Altered(
           good,
           [&](auto* m) { ASN1_STRING_set(FirstRecipient(m)->issuer_and_serial->serial, longSerial.data(), 1024); }),
       GmEnvelopeParse::kLongSerial, SGD_SMS4_ECB, goodParam, true, false, false},
      {"serial of 1023 octets",
       Altered(
           good,
           [&](auto* m) { ASN1_STRING_set(FirstRecipient(m)->issuer_and_serial->serial, longestSerial.data(), 1023); }),
       GmEnvelopeParse::kOk, SGD_SMS4_ECB, goodParam, true, true, true},
      {"another algorithm",
       Altered(good, [](auto* m) { gm::SetObject(&Content(m)->algorithm->algorithm, gm::kOidSm3); }),
       GmEnvelopeParse::kOk, 1, goodParam, true, true, true},
      {"parameters absent",
       Altered(good,
               [](auto* m) {
                 // As with the content above, null leaves the element out of the encoding. Absent
                 // parameters and an ASN.1 NULL are different bytes, but both must leave the
                 // caller's record untouched.
                 ASN1_TYPE_free(Content(m)->algorithm->parameter);
                 Content(m)->algorithm->parameter = nullptr;
               }),
       GmEnvelopeParse::kOk, SGD_SMS4_ECB, record, true, true, true},
      {"parameters NULL",
       Altered(good, [](auto* m) { ASN1_TYPE_set(Content(m)->algorithm->parameter, V_ASN1_NULL, nullptr); }),
       GmEnvelopeParse::kOk, SGD_SMS4_ECB, record, true, true, true},
      {"an IV alone", Altered(good, [](auto* m) { SetParameter(m, Bytes(16, 0x16)); }), GmEnvelopeParse::kOk,
       SGD_SMS4_ECB, sixteenSet, true, true, true},
      {"50 parameter octets", Altered(good, [&](auto* m) { SetParameter(m, cutAt44); }), GmEnvelopeParse::kOk,
       SGD_SMS4_ECB, Bytes(kParamSize, 0x44), true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The strings start as "x" and the expectations below ask for empty ones after a failure, so
    // the parser has to clear them even when it rejects the message at once. The id and the
    // record, in contrast, keep their old values until there is something to write.
    CString serial = "x", text = "x", key = "x";
    ULONG algId = 0;
    Bytes param = record;
    EXPECT_EQ(ParseGMEnvelopedData(c.message, serial, text, key, &algId, param.data()), c.code);
    EXPECT_EQ(algId, c.algId);
    EXPECT_EQ(param, c.param);
    EXPECT_EQ(text.IsEmpty(), !c.content);
    EXPECT_EQ(serial.IsEmpty(), !c.serial);
    EXPECT_EQ(key.IsEmpty(), !c.key);
  }
}

// The recipient infos are a SET OF, written in DER order: the first in the
// message's bytes is whichever sorts first, and it is the one returned.
TEST_F(GMEnvelopedData, ParserTakesTheFirstRecipient) {
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "second recipient"}};
  // The serial 5 differs from the fixture recipient's, so it tells the two recipient infos apart
  // further down.
  spec.serial = {0x05};
  const testsupport::MadeCert other = testsupport::MakeCert(spec);
  const Bytes blob = testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16)));
  const Bytes otherBlob = testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16)));
  const Bytes param = Param(testsupport::RandomBytes(16)), content = testsupport::RandomBytes(20);
  CString second;
  ASSERT_EQ(BuildGMEnvelopedData(SGD_SMS4_ECB, param.data(), otherBlob.data(), 256, other.der.data(),
                                 static_cast<int>(other.der.size()), content.data(), 20, second),
            GmEnvelopeBuild::kOk);
  const Bytes secondDer = FromBase64(second.str());
  // d2i moves the pointer it is given past what it has read, so it gets this copy and not the
  // buffer's own pointer.
  const unsigned char* p = secondDer.data();
  gm::EnvelopedMessagePtr donor(d2i_GM_SM2P7EnvelopedData(nullptr, &p, static_cast<long>(secondDer.size())));
  ASSERT_TRUE(donor);
  const CString both = Altered(Build(SGD_SMS4_ECB, param, blob, content), [&](GM_SM2P7EnvelopedData* m) {
    // Shift removes the info from the donor and push hands it to the message. It thus has one
    // owner at a time and is freed once.
    sk_PKCS7_RECIP_INFO_push(m->endata->recipientinfo, sk_PKCS7_RECIP_INFO_shift(donor->endata->recipientinfo));
  });
  // Which info sorts first depends on its encoded bytes, and these are partly random. The test
  // therefore reads the order from the finished message instead of assuming one.
  bool otherFirst = false;
  // Altered serves here just to look inside, and its result is dropped. It must decode the encoded
  // message afresh, because the SET is sorted while encoding and not when the info is pushed.
  Altered(both, [&](GM_SM2P7EnvelopedData* m) {
    ASSERT_EQ(sk_PKCS7_RECIP_INFO_num(m->endata->recipientinfo), 2);
    otherFirst = ASN1_INTEGER_get(FirstRecipient(m)->issuer_and_serial->serial) == 5;
  });
  CString serial, text, key;
  ULONG algId = 0;
  Bytes record(kParamSize);
  ASSERT_EQ(ParseGMEnvelopedData(both, serial, text, key, &algId, record.data()), GmEnvelopeParse::kOk);
  EXPECT_EQ(serial.str(), otherFirst ? "05" : "0080112233");
  EXPECT_EQ(key.str(), Base64(otherFirst ? otherBlob : blob));
}

TEST_F(GMEnvelopedData, BuilderRefusesBadArguments) {
  const Bytes param = Param(testsupport::RandomBytes(16));
  const Bytes blob = testsupport::CipherBlob(PeerWrap(testsupport::RandomBytes(16)));
  Bytes longCipher = blob;
  // Offset 160 is the first byte of CipherLen, after 64 + 64 + 32 bytes of coordinates and hash.
  // The 256-byte blob has room for 92 cipher bytes, so 93 is the smallest length that does not
  // fit.
  longCipher[160] = 93;
  const Bytes content = testsupport::RandomBytes(16);
  const Bytes& cert = recipient_.der;
  const int certLen = static_cast<int>(cert.size());
  // These bytes are well-formed DER, a SEQUENCE that holds the INTEGER 1, but no certificate. They
  // pass the checks on pointers and lengths, so the refusal comes later and carries kFailed
  // instead of kMissingArgument.
  const Bytes badCert = {0x30, 0x03, 0x02, 0x01, 0x01};
  const struct {
    const char* what;
    ULONG algId;
    const BYTE* param;
    const BYTE* blob;
    int blobLen;
    const BYTE* cert;
    int certLen;
    const BYTE* content;
    int contentLen;
    // kMissingArgument covers more than null pointers and zero lengths. A blob under 256 bytes and
    // an unknown algorithm id get the same answer.
    GmEnvelopeBuild code;
  } cases[] = {
      {"no parameter record", 0x401, nullptr, blob.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"no blob", 0x401, param.data(), nullptr, 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"blob length 0", 0x401, param.data(), blob.data(), 0, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"blob shorter than 256", 0x401, param.data(), blob.data(), 255, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"no certificate", 0x401, param.data(), blob.data(), 256, nullptr, certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"certificate length 0", 0x401, param.data(), blob.data(), 256, cert.data(), 0, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"no content", 0x401, param.data(), blob.data(), 256, cert.data(), certLen, nullptr, 16,
       GmEnvelopeBuild::kMissingArgument},
      {"content length 0", 0x401, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), 0,
       GmEnvelopeBuild::kMissingArgument},
      {"negative content length", 0x401, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), -1,
       GmEnvelopeBuild::kMissingArgument},
      {"algorithm 0", 0, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"algorithm 0x111", 0x111, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"algorithm 0x200", 0x200, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"algorithm 0x411", 0x411, param.data(), blob.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kMissingArgument},
      {"CipherLen 93", 0x401, param.data(), longCipher.data(), 256, cert.data(), certLen, content.data(), 16,
       GmEnvelopeBuild::kNoCipher},
      {"certificate not DER", 0x401, param.data(), blob.data(), 256, badCert.data(), 5, content.data(), 16,
       GmEnvelopeBuild::kFailed},
  };
  for (const auto& c : cases) {
    // A refused build must leave the output string as it was. The parser behaves differently and
    // empties its strings on failure.
    CString out = "keep";
    EXPECT_EQ(
        BuildGMEnvelopedData(c.algId, c.param, c.blob, c.blobLen, c.cert, c.certLen, c.content, c.contentLen, out),
        c.code)
        << c.what;
    EXPECT_EQ(out.str(), "keep") << c.what;
  }
}

}  // namespace
