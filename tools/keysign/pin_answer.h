// The PIN of a file for the library's PIN dialogs: while an answer lives,
// each PIN dialog is filled with the PIN and ended with OK; every other
// dialog shows as it would have.
#pragma once

#include <memory>

#include "platform/os/secret_text.h"

namespace platform::ui {
class DialogBackend;
}

namespace cli {

class PinDialogAnswer {
 public:
  explicit PinDialogAnswer(const SecretText& pin);
  ~PinDialogAnswer();
  PinDialogAnswer(const PinDialogAnswer&) = delete;
  PinDialogAnswer& operator=(const PinDialogAnswer&) = delete;

 private:
  std::unique_ptr<platform::ui::DialogBackend> backend_;
};

}  // namespace cli
