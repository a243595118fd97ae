/*
 * Converts between the ANSI code page and the terminal's encoding, looking the codeset up again on
 * each call. Text that fails to convert comes back byte for byte, so callers get no sign of
 * failure.
 */
#include "platform/os/terminal_text.h"

#include <langinfo.h>
#include <locale.h>

#include "platform/os/codepage.h"

namespace platform {

std::string TerminalCodeset() {
  std::string codeset;
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const char* name = nl_langinfo_l(CODESET, locale);
    // Copied before freelocale, since the name may belong to the locale object.
    codeset = name ? name : "";
    freelocale(locale);
  }
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return "UTF-8";
  return codeset;
}

std::string ToTerminal(std::string_view ansi) {
  auto text = ConvertText(ansi, kAnsiCodePage, TerminalCodeset().c_str());
  return text ? *text : std::string(ansi);
}

std::string FromTerminal(std::string_view text) {
  auto ansi = ConvertText(text, TerminalCodeset().c_str(), kAnsiCodePage);
  return ansi ? *ansi : std::string(text);
}

}  // namespace platform
