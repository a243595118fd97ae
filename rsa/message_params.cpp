#include "rsa/message_params.h"

#include "rsa/algorithm_choice.h"

namespace rsa {

SignPara::SignPara(PCCERT_CONTEXT signer) : certs_{signer} {
  para_.cbSize = 68;
  para_.dwMsgEncodingType = kMsgEncoding;
  para_.pSigningCert = signer;
  para_.HashAlgorithm.pszObjId = const_cast<char*>(RsaHashOid());
  para_.cMsgCert = 1;
  para_.rgpMsgCert = certs_;
}

EncryptPara::EncryptPara(PCCERT_CONTEXT recipient) : recipients_{recipient} {
  para_.cbSize = 36;
  para_.dwMsgEncodingType = kMsgEncoding;
  para_.ContentEncryptionAlgorithm.pszObjId = const_cast<char*>(EnvelopeCipherOid());
}

CRYPT_VERIFY_MESSAGE_PARA VerifyPara() {
  CRYPT_VERIFY_MESSAGE_PARA para{};
  para.cbSize = 20;
  para.dwMsgAndCertEncodingType = kMsgEncoding;
  return para;
}

DecryptPara::DecryptPara(HCERTSTORE store) : stores_{store} {
  para_.cbSize = 16;
  para_.dwMsgAndCertEncodingType = kMsgEncoding;
  para_.cCertStore = 1;
  para_.rghCertStore = stores_;
}

}  // namespace rsa
