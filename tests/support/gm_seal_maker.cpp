/*
 * Writes a configuration text, has openssl turn it into DER and reads the result back. SealConf
 * values are pasted in unchanged as openssl's own type and value strings, so a test can alter a
 * field's type as well as its content.
 */
#include "support/gm_seal_maker.h"

#include <gtest/gtest.h>

#include "codecs/gm_oids.h"
#include "support/process.h"

namespace testsupport {

std::string SealConfText(const SealConf& c) {
  std::string t =
      "asn1 = SEQUENCE:seal\n"
      "[seal]\nesealInfo = SEQUENCE:sealinfo\nsignInfo = SEQUENCE:signinfo\n"
      "[sealinfo]\nheader = SEQUENCE:header\nesID = " +
      c.esID +
      "\n"
      "property = SEQUENCE:property\npictrue = SEQUENCE:pictrue\n";
  // The order of lines in a section is the order of fields in its SEQUENCE. An empty extDatas
  // drops the line and so the whole field.
  if (!c.extDatas.empty()) t += "extDatas = " + c.extDatas + "\n";
  // The sections empty and exts are written every time but reach the DER only when a field names
  // them, as the default extDatas names exts.
  t += "[header]\nID = IA5STRING:ES\nversion = INTEGER:4\nVid = IA5STRING:vendor-1\n"
       "[property]\ntype = INTEGER:1\nname = FORMAT:UTF8,UTF8String:\xE5\x85\xAC\xE7\xAB\xA0\ncertList = "
       "SEQUENCE:certs\n"
       "createDate = " +
       c.createDate + "\nvalidStart = " + c.validStart + "\nvalidEnd = " + c.validEnd +
       "\n"
       "[certs]\nc1 = FORMAT:HEX,OCTETSTRING:308201\nc2 = FORMAT:HEX,OCTETSTRING:308202\n"
       "[pictrue]\ntype = IA5STRING:png\ndata = " +
       c.picture +
       "\nwidth = INTEGER:40\nheight = INTEGER:40\n"
       "[empty]\n[exts]\ne1 = SEQUENCE:ext1\ne2 = SEQUENCE:ext2\n"
       "[ext1]\nextnID = OID:1.2.156.1\ncritical = BOOLEAN:FALSE\nextnValue = FORMAT:HEX,OCTETSTRING:0102\n"
       "[ext2]\nextnID = OID:1.2.156.2\ncritical = BOOLEAN:TRUE\nextnValue = OCTETSTRING:\n"
       "[signinfo]\ncert = FORMAT:HEX,OCTETSTRING:308203\nsignatureAlgortihm = OID:" +
       std::string(gm::kOidSm2WithSm3) + "\nsignData = " + c.signData + "\n";
  return t;
}

Bytes SealDer(const SealConf& c) {
  TempDir dir;
  WriteFile(dir.File("seal.conf"), SealConfText(c));
  const auto r = Run("openssl asn1parse -genconf " + ShellQuote(dir.File("seal.conf")) + " -noout -out " +
                                  ShellQuote(dir.File("seal.der")));
  EXPECT_EQ(r.exitCode, 0);
  // Read before dir goes out of scope, which deletes the file.
  const std::string der = ReadFile(dir.File("seal.der"));
  return Bytes(der.begin(), der.end());
}

std::string OpensslBase64(const Bytes& der) {
  return Run("openssl base64", std::string(der.begin(), der.end())).out;
}

}  // namespace testsupport
