// The PIN of a file for the library's PIN dialogs: while an answer lives,
// each PIN dialog is filled with the PIN and ended with OK; every other
// dialog shows as it would have.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/os/secret_text.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/sm2_signing.h"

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

// Runs a body that may show the PIN dialog, answered from --pin-file when
// the options give it.  The body's result, or 1 when the file gives no PIN.
template <typename Body>
int WithPinAnswer(const Options& o, Body&& body) {
  const std::optional<std::string> file = o.Get("--pin-file");
  if (!file) return std::forward<Body>(body)();
  SecretText pin;
  if (!ReadPinFile(*file, pin)) return 1;
  const PinDialogAnswer answer(pin);
  return std::forward<Body>(body)();
}

}  // namespace cli
