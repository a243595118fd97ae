// keysign devices add|list: the device table of $KEYSIGN_HOME/devices.json,
// which the stand-in device-information library hands to the library.
#include <cstdio>
#include <filesystem>

#include "codecs/json.h"
#include "codecs/json_text.h"
#include "keys/device_table.h"
#include "platform/os/file_bytes.h"
#include "platform/os/home.h"
#include "platform/win32/module.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

std::string TablePath() { return platform::KeysignHome() + "/devices.json"; }

// The Devlist that new rows join: the first authority's, made when missing.
Json& FirstDevList(Json& table) {
  // Returns a reference into table, so a row pushed onto it changes table itself and shows up when
  // that is serialized. An empty object {} first grows to {"CAlist":[{"CAInfo":{"Devlist":[]}}]};
  // a list that already has an authority is used as it is.
  Json& caList = table["CAlist"];
  if (caList.IsNull()) caList = Json::Parse("[]");
  if (caList.IsArray() && caList.Size() == 0) caList.PushBack(Json::Parse("{ \"CAInfo\": { \"Devlist\": [] } }"));
  return caList[0]["CAInfo"]["Devlist"];
}

// True when the table's writer would write the text (CP936 bytes) with an
// escape; a GBK character whose trail byte is '\\' is written as it stands.
bool NeedsJsonEscape(const std::string& text) {
  // Runs the writer's own escaping and compares, so this test cannot drift from what the writer
  // does. For example, a"b comes back one byte longer and is reported.
  std::string written;
  AppendJsonEscaped(written, text);
  return written != text;
}

bool WriteTable(const std::string& text) {
  std::error_code ec;
  // The error code is dropped on purpose: if the folder is still missing, the write below fails
  // and the caller reports that.
  std::filesystem::create_directories(platform::KeysignHome(), ec);
  const std::string file = text + "\n";
  return platform::WriteFileBytes(TablePath(), file.data(), file.size());
}

// Checks every member before the table is read, so a refused row leaves the file untouched. The
// table is then read whole, extended in memory and written back whole.
int Add(const Command& self, const Options& options) {
  const auto csp = options.Get("--csp"), dll = options.Get("--dll");
  if (!csp || !dll) return UsageError(self, "add needs --csp and --dll");
  if (!platform::ResolveDeviceLibrary(dll->c_str())) {
    return UsageError(self, "--dll must be a plain library file name (no folder)");
  }
  // The texts are converted first, so the checks below see the bytes that go into the table and
  // not those typed at the terminal.
  const std::pair<const char*, std::string> members[] = {
      {"strCSPname", FromTerminal(*csp)},
      {"strDevNameType", FromTerminal(options.Get("--devname-type").value_or(""))},
      {"strDevname", FromTerminal(options.Get("--devname").value_or(""))},
      {"strPrvKeyDecryptFunctionName", FromTerminal(options.Get("--decrypt-fn").value_or("PrvKeyDecrypt"))},
      {"strSM2DLLname", FromTerminal(*dll)},
  };
  Json row = Json::Parse("{}");
  for (const auto& [name, text] : members) {
    // The limit counts converted bytes: 100 common Chinese characters take 300 bytes in UTF-8 but
    // 200 in GBK, and so fit.
    if (text.size() > 255) return UsageError(self, std::string(name) + " is longer than 255 bytes");
    // The library keeps escapes as written, so such a row would never match.
    if (NeedsJsonEscape(text)) {
      return UsageError(self, std::string(name) + " holds a '\"', a '\\' or a control character, which JSON escapes");
    }
    row[name] = text.c_str();
  }

  Json table = Json::Parse("{}");
  // Only a missing file starts a new table. One that exists but cannot be read ends the command,
  // since going on would replace its rows with the single new one.
  if (std::filesystem::exists(TablePath())) {
    auto text = ReadWholeFile(TablePath());
    if (!text) {
      std::fprintf(stderr, "keysign devices: cannot read %s\n", TablePath().c_str());
      return 1;
    }
    // An exception from parsing goes to the handler in RunDevices before WriteTable is reached, so
    // the existing file keeps its contents.
    table = Json::Parse(std::string(text->begin(), text->end()).c_str());
  }
  FirstDevList(table).PushBack(row);
  if (!WriteTable(table.Serialize())) {
    std::fprintf(stderr, "keysign devices: cannot write %s\n", TablePath().c_str());
    return 1;
  }
  std::printf("added %s to %s\n", dll->c_str(), TablePath().c_str());
  return 0;
}

int List(const Command& self, const Options& options) {
  // The word "list" is itself the first positional argument, hence the comparison with 1.
  if (options.positional.size() > 1 || !options.named.empty()) return UsageError(self, "list takes no arguments");
  // Goes through the library's own loader and not the JSON file, so the listing shows the rows the
  // library works with. Zero means a table without rows, a negative result that none could be
  // loaded.
  const int rows = LoadDeviceTable();
  if (rows <= 0) {
    std::fprintf(stderr, "keysign devices: no device table (%s)\n", rows == 0 ? "no rows" : "none could be loaded");
    return 1;
  }
  for (int i = 0; i < rows; ++i) {
    const DeviceRecord& row = g_deviceTable[static_cast<size_t>(i)];
    std::printf("%d\tcsp=%s\n\tdll=%s\n\tdecrypt-fn=%s\n\tdevname=%s\n\tdevname-type=%s\n", i + 1,
                ToTerminal(row.strCSPname).c_str(), ToTerminal(row.strSM2DLLname).c_str(),
                ToTerminal(row.strPrvKeyDecryptFunctionName).c_str(), ToTerminal(row.strDevname).c_str(),
                ToTerminal(row.strDevNameType).c_str());
  }
  return 0;
}

}  // namespace

int RunDevices(const Args& args) {
  const Command& self = CommandNamed("devices");
  Options options;
  std::string why;
  if (!options.Parse(args, {"--csp", "--dll", "--devname-type", "--devname", "--decrypt-fn"}, {}, why)) {
    return UsageError(self, why);
  }
  const auto& words = options.positional;
  // The empty test must come first, as words[0] does not exist without arguments.
  if (words.empty() || (words[0] != "add" && words[0] != "list")) return UsageError(self, "expected add or list");
  if (words[0] == "add" && words.size() > 1) return UsageError(self, "unexpected argument '" + words[1] + "'");
  // Add and List let exceptions from the JSON code and the file system through; here they become
  // one message and exit code 1.
  try {
    return words[0] == "add" ? Add(self, options) : List(self, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keysign devices: %s is not a device table (%s)\n", TablePath().c_str(), e.what());
    return 1;
  }
}

}  // namespace cli
