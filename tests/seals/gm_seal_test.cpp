// GM/T 0031 seals made by `openssl asn1parse -genconf`, decoded by the
// templates, and their pictures.
#include <gtest/gtest.h>
#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <string>

#include "codecs/gm_oids.h"
#include "seals/gm_seal_asn1.h"
#include "seals/gm_seal_picture.h"
#include "seals/seal_gzip.h"
#include "support/bytes.h"
#include "support/gm_seal_maker.h"
#include "support/process.h"

namespace {

using testsupport::Bytes;
using testsupport::SealConf;

Bytes Der(const SealConf& c) { return testsupport::SealDer(c); }
std::string Base64(const Bytes& der) { return testsupport::OpensslBase64(der); }

// Takes the path a stored seal takes, from DER to Base64 text to picture, so a wrong result may
// come from the text decoding as well as from the templates.
std::string PictureOf(const Bytes& der) { return SealPictureFromSESeal(Base64(der).c_str()); }

// The default picture of SealDer, 16 bytes, which make 24 characters with the padding. The first
// test below compares the same bytes in hex.
const std::string kPictureB64 = "iVBORw0KGgoAAAANSUhEUg==";

class GmSeal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
  }
};

TEST_F(GmSeal, DecodesEveryFieldOfTheTemplates) {
  const Bytes der = Der({});
  const unsigned char* p = der.data();
  // The decoder moves p past the bytes it has read, which is why the start is still taken from der
  // below. The seal owns everything under it, so info and the stack elements are borrowed and last
  // only as long as seal does.
  SESealPtr seal(d2i_SESeal(nullptr, &p, static_cast<long>(der.size())));
  ASSERT_TRUE(seal);
  EXPECT_EQ(p, der.data() + der.size());
  const SES_SealInfo* info = seal->esealInfo;
  auto text = [](const ASN1_STRING* s) {
    // Built from pointer and length, since the contents of an ASN.1 string need not end in a zero.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
  };
  EXPECT_EQ(text(info->header->ID), "ES");
  EXPECT_EQ(ASN1_INTEGER_get(info->header->version), 4);
  EXPECT_EQ(text(info->header->Vid), "vendor-1");
  EXPECT_EQ(text(info->esID), "110108000000001");
  EXPECT_EQ(ASN1_INTEGER_get(info->property->type), 1);
  EXPECT_EQ(text(info->property->name), "\xE5\x85\xAC\xE7\xAB\xA0");
  ASSERT_EQ(sk_ASN1_OCTET_STRING_num(info->property->certList), 2);
  EXPECT_EQ(text(sk_ASN1_OCTET_STRING_value(info->property->certList, 1)), "\x30\x82\x02");
  EXPECT_EQ(ASN1_STRING_type(info->property->createDate), V_ASN1_UTCTIME);
  EXPECT_EQ(text(info->pictrue->type), "png");
  EXPECT_EQ(testsupport::ToHex(reinterpret_cast<const uint8_t*>(ASN1_STRING_get0_data(info->pictrue->data)),
                               ASN1_STRING_length(info->pictrue->data)),
            "89504e470d0a1a0a0000000d49484452");
  EXPECT_EQ(ASN1_INTEGER_get(info->pictrue->width), 40);
  EXPECT_EQ(ASN1_INTEGER_get(info->pictrue->height), 40);
  ASSERT_EQ(sk_ExtData_num(info->extDatas), 2);
  const ExtData* second = sk_ExtData_value(info->extDatas, 1);
  char oid[32];
  // The last argument asks for the dotted numbers in place of a name, so the text does not depend
  // on which identifiers OpenSSL has names for.
  OBJ_obj2txt(oid, sizeof oid, second->extnID, 1);
  EXPECT_STREQ(oid, "1.2.156.2");
  // A true ASN.1 boolean is some value other than zero, not necessarily 1, so the test is against
  // zero.
  EXPECT_NE(second->critical, 0);
  EXPECT_EQ(sk_ExtData_value(info->extDatas, 0)->critical, 0);
  OBJ_obj2txt(oid, sizeof oid, seal->signInfo->signatureAlgortihm, 1);
  EXPECT_STREQ(oid, gm::kOidSm2WithSm3);
  // The length counts the signature bytes alone; the BIT STRING's leading count of unused bits is
  // not part of it.
  EXPECT_EQ(ASN1_STRING_length(seal->signInfo->signData), 6);
  EXPECT_EQ(text(seal->signInfo->cert), "\x30\x82\x03");
}

// A seal's configuration, changed, and whether its picture comes out.
struct Variant {
  const char* name;
  // A plain function pointer, which a lambda converts to only without captures: a variant can
  // change nothing but the configuration it is given.
  void (*change)(SealConf&);
  bool decodes;
};

// Each time field may be of either type on its own, and neither a past end date nor a meaningless
// signature keeps the picture back, so getting a picture says nothing about a seal's validity. The
// extensions may be absent or empty, but when present they must carry the implicit tag 0.
const Variant kVariants[] = {
    {"utcTimes", [](SealConf&) {}, true},
    {"generalizedTimes",
     [](SealConf& c) {
       c.createDate = c.validStart = "GENTIME:20240315000000Z";
       c.validEnd = "GENTIME:20540315000000Z";
     },
     true},
    {"mixedTimes", [](SealConf& c) { c.validEnd = "GENTIME:20540315000000Z"; }, true},
    {"expired", [](SealConf& c) { c.validEnd = "UTCTIME:000101000000Z"; }, true},
    {"meaninglessSignature", [](SealConf& c) { c.signData = "FORMAT:HEX,BITSTRING:00"; }, true},
    {"noExtDatas", [](SealConf& c) { c.extDatas.clear(); }, true},
    {"emptyExtDatas", [](SealConf& c) { c.extDatas = "IMPLICIT:0,SEQUENCE:empty"; }, true},
    // An untagged SEQUENCE OF after the picture is an element the seal does not have.
    {"untaggedExtDatas", [](SealConf& c) { c.extDatas = "SEQUENCE:exts"; }, false},
    {"extDatasUnder1", [](SealConf& c) { c.extDatas = "IMPLICIT:1,SEQUENCE:exts"; }, false},
    {"explicitExtDatas", [](SealConf& c) { c.extDatas = "EXPLICIT:0,SEQUENCE:exts"; }, false},
    {"timeOfAnotherType", [](SealConf& c) { c.createDate = "IA5STRING:20240315"; }, false},
    {"esIDOfAnotherType", [](SealConf& c) { c.esID = "UTF8String:110108000000001"; }, false},
};

class GmSealVariant : public GmSeal, public ::testing::WithParamInterface<Variant> {};

TEST_P(GmSealVariant, GivesItsPictureOrNothing) {
  SealConf conf;
  GetParam().change(conf);
  const Bytes der = Der(conf);
  // An empty result would mean that openssl refused the configuration. The variants that must not
  // decode would then pass without the decoder having seen them.
  ASSERT_FALSE(der.empty());
  const unsigned char* p = der.data();
  SESealPtr seal(d2i_SESeal(nullptr, &p, static_cast<long>(der.size())));
  // The decoder and the picture function are held to the same answer: where no seal comes out, the
  // picture is an empty string.
  EXPECT_EQ(seal != nullptr, GetParam().decodes);
  EXPECT_EQ(PictureOf(der), GetParam().decodes ? kPictureB64 : "");
}

// The variant names become parts of test names, so they may hold letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(Seals, GmSealVariant, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GmSeal, TimesKeepTheirType) {
  SealConf conf;
  // One field is changed and createDate keeps its default, so the two checks show that each field
  // remembers its own type.
  conf.validStart = "GENTIME:20240315000000Z";
  const Bytes der = Der(conf);
  const unsigned char* p = der.data();
  SESealPtr seal(d2i_SESeal(nullptr, &p, static_cast<long>(der.size())));
  ASSERT_TRUE(seal);
  EXPECT_EQ(ASN1_STRING_type(seal->esealInfo->property->createDate), V_ASN1_UTCTIME);
  EXPECT_EQ(ASN1_STRING_type(seal->esealInfo->property->validStart), V_ASN1_GENERALIZEDTIME);
}

TEST_F(GmSeal, NothingComesOfInputThatIsNotAWholeSeal) {
  const Bytes der = Der({});
  Bytes trailing = der;
  // The decoder alone would accept this: it reads the seal and leaves the extra byte behind. The
  // picture function has to notice that something is left over.
  trailing.push_back(0);
  SealConf empty;
  // This seal is well formed, but its picture has no bytes, so its result looks the same as that
  // of input that is no seal.
  empty.picture = "OCTETSTRING:";
  const struct {
    const char* name;
    std::string b64;
  } cases[] = {
      {"empty picture", Base64(Der(empty))},
      {"trailing byte", Base64(trailing)},
      {"truncated", Base64(Bytes(der.begin(), der.end() - 1))},
      {"another structure", Base64({0x30, 0x03, 0x02, 0x01, 0x01})},
      {"not Base64", "@@@@"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SealPictureFromSESeal(c.b64.c_str()), "");
  }
  // A null pointer is allowed and is treated like an empty text.
  EXPECT_EQ(SealPictureFromSESeal(nullptr), "");
}

// A picture of some kilobytes (long-form lengths): its Base64 on one line,
// as openssl writes it with -A.
TEST_F(GmSeal, ALargePictureComesOutWhole) {
  std::string hex, bytes;
  for (int i = 0; i < 5000; ++i) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Since 37 is odd, the bytes run through all 256 values before they repeat. The first is 11,
    // written as 0B, and at i = 7 the sum 270 wraps to 14, written as 0E.
    const int b = (i * 37 + 11) & 0xFF;
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
    bytes += static_cast<char>(b);
  }
  SealConf conf;
  conf.picture = "FORMAT:HEX,OCTETSTRING:" + hex;
  const std::string peer = testsupport::Run("openssl base64 -A", bytes).out;
  // 5000 bytes make 1667 groups of three, the last one padded, and four characters each give 6668.
  // This also stops the test if openssl printed nothing or broke the lines.
  ASSERT_EQ(peer.size(), 6668u);
  EXPECT_EQ(PictureOf(Der(conf)), peer);
}

TEST_F(GmSeal, ASealFileIsAGzippedBase64Text) {
  if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
  const std::string file = testsupport::Run("gzip -c -n", Base64(Der({}))).out;
  std::vector<BYTE> text;
  int len = 0;
  GzipDecompressToGlobal(reinterpret_cast<const BYTE*>(file.data()), static_cast<int>(file.size()), text, &len);
  // The text is read as a C string, so the end is found by the zero after the unzipped bytes and
  // not by len.
  EXPECT_EQ(SealPictureFromSESeal(reinterpret_cast<const char*>(text.data())), kPictureB64);
}

}  // namespace
