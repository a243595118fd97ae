/*
 * Both openers load an SKF library into the session, look for a container on the key and hand the
 * handles to the session. One stops at the container whose certificate matches a record, the other
 * at the first ECC container. LoadSessionLibrary has to run first, since it closes the old session
 * and the later steps call into the library it loads. Error exits after the load go through
 * Failed, save the one for an unreadable container list.
 */
#include "sm2/session/session_open.h"

#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "keys/device_table.h"
#include "keys/skf_walk.h"

namespace {

// The session's library, loaded in place of whatever was open.
int LoadSessionLibrary(SkfSession& session, const CString& file, std::initializer_list<SkfFn> needs) {
  session.Close();
  // An empty name is refused before Load sees it, with the same code as a failed load. The old
  // session is gone by then in either case.
  if (file.IsEmpty() || session.library.Load(file.str(), needs) != SkfLoad::kOk) return err::kInitGmLibrary;
  // Lookups by other exports while the session is open leave its copy alone.
  session.prvKeyDecryptName = g_prvKeyDecryptName.str();
  return 0;
}

// A failure after the library was loaded: nothing stays.
int Failed(SkfSession& session, int code) {
  session.Close();
  return code;
}

}  // namespace

int OpenSessionOnCertificate(SkfSession& session, const CertRecord& rec) {
  CString provider(frame::FieldText(rec.strCSPname));
  if (int code = LoadSessionLibrary(
          session, Sm2DllForCsp(provider),
          {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev, SkfFn::SKF_EnumApplication,
           SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication, SkfFn::SKF_VerifyPIN, SkfFn::SKF_EnumContainer,
           SkfFn::SKF_OpenContainer, SkfFn::SKF_CloseContainer, SkfFn::SKF_ExportCertificate})) {
    return code;
  }
  std::vector<std::string> devices;
  if (!ListSkfDevices(session.fn(), devices) || devices.empty()) return Failed(session, err::kEnumDevice);

  const std::string certB64 = frame::FieldText(rec.strCertBase64);
  SkfWalk walk(session.fn(), SkfWalk::Applications::kFirst);
  walk.onApplication = [&](SkfPlace&) {
    // Type 1 makes onContainer export the encryption certificate, type 2 the signing one; another
    // type leaves the flag unchanged.
    if (rec.certType == 1) session.signKeyFlag = FALSE;
    if (rec.certType == 2) session.signKeyFlag = TRUE;
  };
  walk.onContainer = [&](SkfPlace& at) {
    const auto der = ExportSkfCertificate(at.container, session.signKeyFlag);
    // Base64 texts are compared, not DER bytes, so rec's text must be laid out exactly as ToBase64
    // writes it. A container whose certificate cannot be exported is passed over.
    return der && frame::ToBase64(*der) == certB64 ? SkfWalk::Step::kStop : SkfWalk::Step::kNext;
  };
  SkfPlace at;
  if (!walk.Run(devices, at)) return Failed(session, err::kOpenContainer);
  session.Take(at);
  return 0;
}

int OpenSessionOnFirstEccContainer(SkfSession& session) {
  if (int code = LoadSessionLibrary(
          session, FindDllWithPresentDevice(),
          {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev, SkfFn::SKF_EnumApplication,
           SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication, SkfFn::SKF_EnumContainer, SkfFn::SKF_OpenContainer,
           SkfFn::SKF_CloseContainer, SkfFn::SKF_GetContainerType})) {
    return code;
  }
  SkfPlace at;
  if (int code = OpenFirstSkfApplication(session.fn(), at)) return Failed(session, code);
  // Handed over before the listing, which reads session.application.
  session.Take(at);
  std::vector<std::string> containers;
  if (!ListSkfContainers(session.application, containers)) {
    // The library stays loaded until a closing export frees it.
    session.CloseHandles();
    return err::kOpenApplication;
  }
  for (const std::string& name : containers) {
    SkfContainer container = OpenSkfContainer(session.application, name);
    ULONG type = 0;
    // A container that does not open or whose type cannot be read is skipped like one of another
    // type.
    if (container && session.fn().SKF_GetContainerType(container.get(), &type) == SAR_OK && type == SKF_CONTAINER_ECC) {
      session.container = std::move(container);
      return 0;
    }
  }
  return Failed(session, err::kOpenContainer);
}
