// The chooser's one call of the selection dialog.
#include "certs/cert_choice.h"

int RunSelectCertDialog(const std::vector<CertRecord>& /*matches*/, int /*mode*/, CertRecord* /*selected*/) {
  // Until the selection dialog is wired in, every choice that needs it ends
  // as the headless backend ends it: cancelled.
  return kDialogCancel;
}
