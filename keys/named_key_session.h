// A whole SKF session of one call on a key its caller names completely: the
// key maker's library (a bare file name, loaded from the device folder as
// every key library is), the device, the application and the container.
// It shares nothing with the process-wide session or the device table, and
// closes everything (container, application, device, then the library)
// when the object goes.
//
//   NamedKeySession key;
//   if (!key.Open(dll, dev, app, con, {SkfFn::SKF_VerifyPIN})) return -1;
//   key.fn().SKF_VerifyPIN(key.application.get(), USER_TYPE, ...);
#pragma once

#include <initializer_list>

#include "keys/skf_session.h"

class NamedKeySession : public SkfSession {
 public:
  // Loads the library, checks that it exports the functions every such
  // call looks up and those of needs, connects the device and opens the
  // application and, when container is not NULL, the container.  False (with
  // nothing left open or loaded) as soon as one step fails; NULL library,
  // device or application names fail before anything is loaded.
  bool Open(const char* library, const char* device, const char* application, const char* container,
            std::initializer_list<SkfFn> needs);
};
