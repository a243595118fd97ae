// Dialogs on the controlling terminal.  A dialog with an edit is a prompt:
// its labels, then keys read without echo into the edit (the dialog's own
// rules apply: a key past the limit or Enter while the default button is
// disabled rings the bell; Escape, Ctrl-C and Ctrl-D cancel).  A dialog
// with a list shows numbered rows and takes commands by line.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/openssl/ossl_ptr.h"
#include "platform/os/codepage.h"
#include "platform/os/terminal_text.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

namespace platform::ui {
namespace {

// The controlling terminal for one use, its modes restored at the end.
class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    saved_ok_ = fd_ >= 0 && ::tcgetattr(fd_, &saved_) == 0;
  }
  ~Tty() {
    if (saved_ok_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    if (fd_ >= 0) ::close(fd_);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  bool ok() const { return fd_ >= 0; }

  // Keys one by one, no echo, no signals (Ctrl-C is a key).
  void KeyMode() { SetMode(false); }
  // Lines with echo.
  void LineMode() { SetMode(true); }

  void Write(const std::string& ansi) { WriteRaw(ToTerminal(ansi)); }
  void WriteRaw(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Bell() { WriteRaw("\a"); }

  // A byte, or -1 at the end of input.
  int ReadByte() {
    unsigned char c = 0;
    return ::read(fd_, &c, 1) == 1 ? c : -1;
  }
  // A line without its end, as ANSI; false at the end of input.
  bool ReadLine(std::string& line) {
    std::string text;
    for (int c = ReadByte(); c != '\n'; c = ReadByte()) {
      if (c < 0) return false;
      if (c != '\r') text += static_cast<char>(c);
    }
    line = FromTerminal(text);
    return true;
  }

 private:
  void SetMode(bool lines) {
    if (!saved_ok_) return;
    termios mode = saved_;
    if (lines) {
      mode.c_lflag |= ICANON | ECHO | ISIG;
    } else {
      mode.c_lflag &= ~(ICANON | ECHO | ISIG);
      mode.c_cc[VMIN] = 1;
      mode.c_cc[VTIME] = 0;
    }
    mode.c_iflag |= ICRNL;
    ::tcsetattr(fd_, TCSAFLUSH, &mode);
  }

  int fd_;
  termios saved_{};
  bool saved_ok_ = false;
};

const ControlState* FirstOf(const ModalRun& run, ControlKind kind) {
  for (const ControlState& c : run.Controls()) {
    if (c.kind == kind && c.enabled) return &c;
  }
  return nullptr;
}

// Texts of the statics with text, one a line.
void WriteLabels(Tty& tty, const ModalRun& run) {
  for (const ControlState& c : run.Controls()) {
    if (c.kind == ControlKind::kStatic && !c.bitmap && !c.text.empty()) tty.Write(c.text + "\n");
  }
}

void RunPrompt(Tty& tty, ModalRun& run, int editId) {
  tty.KeyMode();
  for (const ControlState& c : run.Controls()) {
    if (c.kind == ControlKind::kStatic && c.id == -1 && !c.text.empty()) tty.Write(c.text);
  }
  std::string pending;  // bytes of a character not yet whole
  while (!run.Ended()) {
    const int key = tty.ReadByte();
    if (key < 0 || key == 0x1B || key == 0x03 || key == 0x04) {
      run.PressEscape();
    } else if (key == '\n' || key == '\r') {
      if (!run.PressEnter()) tty.Bell();
    } else if (key == 0x7F || key == 0x08) {
      pending.clear();
      if (!run.Backspace(editId)) tty.Bell();
    } else if (key == 0x15) {  // Ctrl-U: the whole line
      pending.clear();
      while (run.Backspace(editId)) {
      }
    } else if (key >= 0x20) {
      pending += static_cast<char>(key);
      auto ansi = ConvertText(pending, TerminalCodeset().c_str(), kAnsiCodePage);
      if (ansi) {
        pending.clear();
        if (!run.Type(editId, *ansi)) tty.Bell();
      } else if (pending.size() >= 4) {
        pending.clear();
        tty.Bell();
      }
    }
  }
  tty.WriteRaw("\n");
}

std::vector<const ControlState*> PushButtons(const ModalRun& run) {
  std::vector<const ControlState*> buttons;
  for (const ControlState& c : run.Controls()) {
    if (c.IsPushButton()) buttons.push_back(&c);
  }
  return buttons;
}

void ShowList(Tty& tty, const ModalRun& run, const ControlState& list) {
  std::string out = "\n";
  std::string heading = "     ";
  for (const ListColumn& column : list.columns) {
    if (column.width > 0) heading += column.heading + "  ";
  }
  out += heading + "\n";
  for (size_t row = 0; row < list.rows.size(); ++row) {
    const ListRow& r = list.rows[row];
    std::string line = (r.state & LVIS_SELECTED) ? " * " : "   ";
    line += std::to_string(row + 1) + "  ";
    for (size_t col = 0; col < list.columns.size() && col < r.texts.size(); ++col) {
      if (list.columns[col].width > 0) line += r.texts[col] + "  ";
    }
    out += line + "\n";
  }
  if (list.rows.empty()) out += "   -\n";
  tty.Write(out);
  WriteLabels(tty, run);
  if (const ControlState* combo = FirstOf(run, ControlKind::kComboBox)) {
    std::string items;
    for (size_t i = 0; i < combo->items.size(); ++i) {
      const bool current = static_cast<int>(i) == combo->curSel;
      items += "  f" + std::to_string(i + 1) + (current ? " [" : " ") + combo->items[i] + (current ? "]" : "");
    }
    tty.Write(items + "\n");
  }
  std::string buttons;
  const auto pushButtons = PushButtons(run);
  for (size_t i = 0; i < pushButtons.size(); ++i) {
    if (pushButtons[i]->enabled) buttons += "  b" + std::to_string(i + 1) + " " + pushButtons[i]->text;
  }
  tty.Write(buttons + "\n");
  tty.WriteRaw("(number: choose a row, Enter: default button, q: cancel) > ");
}

bool ParseIndex(const std::string& text, size_t from, int& value) {
  if (from >= text.size() || text.size() - from > 6) return false;
  value = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

void RunList(Tty& tty, ModalRun& run, int listId) {
  tty.LineMode();
  while (!run.Ended()) {
    const ControlState* list = run.Control(listId);
    if (!list) break;
    ShowList(tty, run, *list);
    std::string line;
    if (!tty.ReadLine(line)) {
      run.PressEscape();
      break;
    }
    int n = 0;
    bool taken = false;
    if (line.empty()) {
      taken = run.PressEnter();
    } else if (line == "q") {
      taken = run.PressEscape();
    } else if (ParseIndex(line, 0, n)) {
      taken = run.SelectRow(listId, n - 1);
    } else if (line[0] == 'b' && ParseIndex(line, 1, n)) {
      const auto buttons = PushButtons(run);
      taken = n >= 1 && static_cast<size_t>(n) <= buttons.size() && run.Click(buttons[static_cast<size_t>(n) - 1]->id);
    } else if (line[0] == 'f' && ParseIndex(line, 1, n)) {
      const ControlState* combo = FirstOf(run, ControlKind::kComboBox);
      taken = combo && run.ChooseItem(combo->id, n - 1);
    }
    if (!taken) tty.Bell();
  }
}

std::string CertificateText(const BYTE* der, size_t size) {
  const unsigned char* p = der;
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(size)));
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!cert || !bio) return std::string();
  if (X509_print_ex(bio.get(), cert.get(), XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB, X509_FLAG_NO_SIGDUMP) != 1) {
    return std::string();
  }
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

class Terminal final : public DialogBackend {
 public:
  void RunModal(ModalRun& run) override {
    Tty tty;
    if (!tty.ok()) return;
    run.Start();
    if (run.Ended()) return;
    tty.Write(std::string("\n") + run.Template().caption + "\n");
    if (const ControlState* edit = FirstOf(run, ControlKind::kEdit)) {
      RunPrompt(tty, run, edit->id);
    } else if (const ControlState* list = FirstOf(run, ControlKind::kListView)) {
      RunList(tty, run, list->id);
    }
  }

  int MessageBox(const std::string& text, const std::string&, UINT) override {
    Tty tty;
    if (!tty.ok()) return 0;
    tty.LineMode();
    tty.Write("\n" + text + "\n");
    tty.WriteRaw("(Enter) ");
    std::string line;
    tty.ReadLine(line);
    return IDOK;
  }

  bool ViewCertificate(const BYTE* der, size_t size) override {
    const std::string text = CertificateText(der, size);
    Tty tty;
    if (text.empty() || !tty.ok()) return false;
    tty.LineMode();
    auto converted = ConvertText(text, "UTF-8", TerminalCodeset().c_str());
    tty.WriteRaw("\n" + (converted ? *converted : text));
    tty.WriteRaw("(Enter) ");
    std::string line;
    tty.ReadLine(line);
    return true;
  }
};

}  // namespace

DialogBackend& TerminalBackend() {
  static Terminal terminal;
  return terminal;
}

}  // namespace platform::ui
