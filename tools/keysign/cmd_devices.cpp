// keysign devices add|list: the device table of $KEYSIGN_HOME/devices.json,
// which the stand-in device-information library hands to the library.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "certs/device_table.h"
#include "codecs/json.h"
#include "platform/home.h"
#include "platform/module.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

std::string TablePath() { return platform::KeysignHome() + "/devices.json"; }

// The Devlist that new rows join: the first authority's, made when missing.
Json& FirstDevList(Json& table) {
  Json& caList = table["CAlist"];
  if (caList.IsNull()) caList = Json::Parse("[]");
  if (caList.IsArray() && caList.Size() == 0) caList.PushBack(Json::Parse("{ \"CAInfo\": { \"Devlist\": [] } }"));
  return caList[0]["CAInfo"]["Devlist"];
}

bool WriteTable(const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(platform::KeysignHome(), ec);
  const std::string path = TablePath(), temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text << "\n";
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

int Add(const Command& self, const Args& args) {
  OptionMap options;
  std::string why;
  if (!ParseOptions(args, 1, {"csp", "dll", "devname-type", "devname", "decrypt-fn"}, {}, options, why)) {
    return UsageError(self, why);
  }
  if (!options.count("csp") || !options.count("dll")) return UsageError(self, "add needs --csp and --dll");
  if (!platform::ResolveDeviceLibrary(options.at("dll").c_str())) {
    return UsageError(self, "--dll must be a plain library file name (no folder)");
  }
  auto field = [&](const char* option, const char* fallback) {
    return FromTerminal(options.count(option) ? options.at(option) : fallback);
  };
  const std::pair<const char*, std::string> members[] = {
      {"strCSPname", field("csp", "")},
      {"strDevNameType", field("devname-type", "")},
      {"strDevname", field("devname", "")},
      {"strPrvKeyDecryptFunctionName", field("decrypt-fn", "PrvKeyDecrypt")},
      {"strSM2DLLname", field("dll", "")},
  };
  Json row = Json::Parse("{}");
  for (const auto& [name, text] : members) {
    if (text.size() > 255) return UsageError(self, std::string(name) + " is longer than 255 bytes");
    row[name] = text.c_str();
  }

  Json table = Json::Parse("{}");
  if (std::filesystem::exists(TablePath())) {
    auto text = ReadFileText(TablePath());
    if (!text) {
      std::fprintf(stderr, "keysign devices: cannot read %s\n", TablePath().c_str());
      return 1;
    }
    table = Json::Parse(text->c_str());
  }
  FirstDevList(table).PushBack(row);
  if (!WriteTable(table.Serialize())) {
    std::fprintf(stderr, "keysign devices: cannot write %s\n", TablePath().c_str());
    return 1;
  }
  std::printf("added %s to %s\n", options.at("dll").c_str(), TablePath().c_str());
  return 0;
}

int List(const Command& self, const Args& args) {
  if (args.size() > 1) return UsageError(self, "list takes no arguments");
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
  if (args.empty() || (args[0] != "add" && args[0] != "list")) return UsageError(self, "expected add or list");
  try {
    return args[0] == "add" ? Add(self, args) : List(self, args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keysign devices: %s is not a device table (%s)\n", TablePath().c_str(), e.what());
    return 1;
  }
}

}  // namespace cli
