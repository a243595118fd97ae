// keysign list [--vudo] [--json]: the certificate-and-seal list
// (GetCertAndSeallist, or GetCertAndSeallistVUDO with the GM/T 0031 seal
// files), as a table or as the library's JSON text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/json.h"
#include "keysign.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

using Row = std::vector<std::string>;  // GBK texts

std::string Text(Json& record, const char* name) {
  Json& value = record[name];
  return value.Type() == Json::kString ? value.GetString() : std::string();
}

// The seal pictures of a record: the entries of the GM/T 0031 list, or the
// one picture of the plain list.
std::string SealCount(Json& record) {
  Json& seals = record["strSealimage"];
  if (seals.IsArray()) return std::to_string(seals.Size());
  return Text(record, "strSealimage").empty() ? "0" : "1";
}

// Columns padded by their GBK widths (a double-byte character takes two
// columns, as it does on a terminal).
void PrintTable(const std::vector<Row>& rows) {
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const Row& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    std::printf("%s\n", ToTerminal(line).c_str());
  }
}

}  // namespace

int RunList(const Args& args) {
  const Command& self = CommandNamed("list");
  Options o;
  std::string why;
  if (!o.Parse(args, {}, {"--vudo", "--json"}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "takes no arguments");
  // The plain list from the Ex cache: the copy is the text the size call
  // measured.  The VUDO list is built again: room for keys plugged in
  // between the two calls.
  const bool vudo = o.Has("--vudo");
  const int size = vudo ? GetCertAndSeallistVUDO(nullptr) : GetCertAndSeallistEx(nullptr, 0);
  if (size <= 0) {
    std::fprintf(stderr, "keysign list: no device table\n");
    return 1;
  }
  std::string text(static_cast<size_t>(size) * (vudo ? 4 : 1) + (vudo ? 65536 : 0), '\0');
  if ((vudo ? GetCertAndSeallistVUDO(text.data()) : GetCertAndSeallistEx(text.data(), 0)) <= 0) {
    std::fprintf(stderr, "keysign list: no device table\n");
    return 1;
  }
  text.resize(text.find('\0'));
  if (o.Has("--json")) {
    std::printf("%s\n", ToTerminal(text).c_str());
    return 0;
  }
  try {
    Json root = Json::Parse(text.c_str());
    Json& records = root["CertAndSeallist"];
    std::vector<Row> rows = {{"DEVICE", "CONTAINER", "SUBJECT", "SERIAL", "ALGORITHM", "SEALS"}};
    for (Json::Array::value_type& record : records.GetArray()) {
      rows.push_back({Text(*record, "strDevname"), Text(*record, "strDevAppname") + "/" + Text(*record, "strDevConname"),
                      Text(*record, "strCertDN"), Text(*record, "strCertSN"), Text(*record, "strCertAlg"),
                      SealCount(*record)});
    }
    PrintTable(rows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keysign list: the list does not read as JSON (%s)\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace cli
