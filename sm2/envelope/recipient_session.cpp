/*
 * Finds the recipient's certificate by serial number and puts the session on its container. The
 * chooser fills rec, SessionHolds compares it with the certificate in the container already open,
 * and only a mismatch leads to OpenSessionOnCertificate.
 */
#include "sm2/envelope/recipient_session.h"

#include "certs/cert_choice.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "keys/skf_walk.h"
#include "sm2/session/session_open.h"

namespace {

// Which key of a container holds the record's certificate, as the openers
// take it from the record.
BOOL KeyFlagOf(const CertRecord& rec, BOOL current) {
  if (rec.certType == 1) return FALSE;
  if (rec.certType == 2) return TRUE;
  return current;
}

bool SessionHolds(const SkfSession& session, const CertRecord& rec) {
  if (!session.loaded() || !session.container) return false;
  const auto der = ExportSkfCertificate(session.container, KeyFlagOf(rec, session.signKeyFlag));
  // Compared as Base64 text, so a record with a different layout of the same certificate counts as
  // not held and merely causes a new opening.
  return der && frame::ToBase64(*der) == frame::FieldText(rec.strCertBase64);
}

}  // namespace

int OpenRecipientSession(SkfSession& session, const std::string& serial, CertRecord& rec) {
  const int chosen = ChooseCertForCall("EC", "", serial.c_str(), "", &rec);
  if (chosen == kNoCandidate) return err::kCertNotFound;
  if (chosen != 0) return err::kNoCode;
  if (SessionHolds(session, rec)) {
    // Follows the record's certificate type, since the kept session may have been using the
    // container's other key.
    session.signKeyFlag = KeyFlagOf(rec, session.signKeyFlag);
    return 0;
  }
  return OpenSessionOnCertificate(session, rec);
}
