#include "sm2/gm/gm_oid.h"

#include <openssl/objects.h>

#include "platform/openssl/der_helpers.h"

namespace gm {

platform::Asn1ObjPtr MakeObject(const char* dotted) { return platform::Asn1ObjPtr(OBJ_txt2obj(dotted, 1)); }

bool SetObject(ASN1_OBJECT** slot, const char* dotted) {
  platform::Asn1ObjPtr obj = MakeObject(dotted);
  if (!obj) return false;
  ASN1_OBJECT_free(*slot);
  *slot = obj.release();
  return true;
}

bool ObjectIs(const ASN1_OBJECT* obj, const char* dotted) {
  const auto text = platform::OidText(obj);
  return text && *text == dotted;
}

}  // namespace gm
