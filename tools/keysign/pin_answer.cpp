#include "tools/keysign/pin_answer.h"

#include <memory>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "resources/resource.h"

namespace cli {
namespace {

class Answer final : public platform::ui::DialogBackend {
 public:
  Answer(const SecretText& pin, platform::ui::DialogBackend& others) : pin_(pin.str()), others_(others) {}

  void RunModal(platform::ui::ModalRun& run) override {
    if (run.Template().id != IDD_INPUT_PIN) return others_.RunModal(run);
    run.Start();
    run.Type(IDC_PIN, pin_.str());
    run.Click(IDOK);
  }
  int MessageBox(const std::string& text, const std::string& caption, UINT type) override {
    return others_.MessageBox(text, caption, type);
  }
  bool ViewCertificate(const BYTE* der, size_t size) override { return others_.ViewCertificate(der, size); }

 private:
  SecretText pin_;
  platform::ui::DialogBackend& others_;
};

}  // namespace

PinDialogAnswer::PinDialogAnswer(const SecretText& pin)
    : backend_(std::make_unique<Answer>(pin, platform::ui::CurrentBackend())) {
  platform::ui::testing::SetBackendOverride(backend_.get());
}

PinDialogAnswer::~PinDialogAnswer() { platform::ui::testing::SetBackendOverride(nullptr); }

}  // namespace cli
