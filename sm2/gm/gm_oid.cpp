#include "sm2/gm/gm_oid.h"

#include <openssl/objects.h>

#include <cstring>

namespace gm {

ObjectPtr MakeObject(const char* dotted) { return ObjectPtr(OBJ_txt2obj(dotted, 1)); }

bool SetObject(ASN1_OBJECT** slot, const char* dotted) {
  ObjectPtr obj = MakeObject(dotted);
  if (!obj) return false;
  ASN1_OBJECT_free(*slot);
  *slot = obj.release();
  return true;
}

bool ObjectIs(const ASN1_OBJECT* obj, const char* dotted) {
  if (!obj) return false;
  char text[1000];
  int n = OBJ_obj2txt(text, sizeof text, obj, 1);
  return n > 0 && n < static_cast<int>(sizeof text) && std::strcmp(text, dotted) == 0;
}

}  // namespace gm
