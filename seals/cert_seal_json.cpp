#include "seals/cert_seal_json.h"

#include "codecs/json.h"
#include "codecs/json_text.h"

namespace {

enum class Seals { kPicture, kList };

// A string value whose text holds its JSON escapes as written; a text that
// is no JSON string content is taken as plain text.
Json AsWritten(const std::string& text) {
  try {
    return Json::Parse(("\"" + text + "\"").c_str());
  } catch (const Json::UnexpectedTokenException&) {
    return Json(text);
  }
}

// A text read from a certificate or key, escaped; a byte that is no part of
// a GBK character as \u00XX, so that the list stays GBK text.
Json RawText(const std::string& text) {
  std::string quoted = "\"";
  AppendJsonEscaped(quoted, text, true);
  return Json::Parse((quoted + "\"").c_str());
}

Json SealArray(const std::vector<std::string>& seals) {
  Json array = Json::Parse("[]");
  for (size_t i = 0; i < seals.size(); ++i) {
    Json seal = Json::Parse("{}");
    seal["sealName"] = ("QOVASeal" + std::to_string(i)).c_str();
    seal["sealBase64"] = AsWritten(seals[i]);
    array.PushBack(seal);
  }
  return array;
}

Json RecordObject(const CertSealRecord& rec, Seals seals) {
  Json obj = Json::Parse("{}");
  obj["strDevDLLname"] = AsWritten(rec.strDevDLLname);
  obj["strDevname"] = RawText(rec.strDevname);
  obj["strDevAppname"] = RawText(rec.strDevAppname);
  obj["strDevConname"] = RawText(rec.strDevConname);
  obj["strCertDN"] = RawText(rec.strCertDN);
  obj["strCertSN"] = RawText(rec.strCertSN);
  obj["strCertAlg"] = rec.strCertAlg.c_str();
  obj["CertType"] = rec.CertType.c_str();
  obj["strDevKeyID"] = RawText(rec.strDevKeyID);
  obj["strCertBase64"] = rec.strCertBase64.c_str();
  obj["strSealimage"] = seals == Seals::kList ? SealArray(rec.seals) : AsWritten(rec.strSealimage);
  return obj;
}

std::string ListText(const std::vector<CertSealRecord>& list, Seals seals) {
  Json root = Json::Parse("{}");
  Json array = Json::Parse("[]");
  for (const CertSealRecord& rec : list) array.PushBack(RecordObject(rec, seals));
  root["CertAndSeallist"] = array;
  return root.Serialize();
}

}  // namespace

std::string CertSealListToJson(const std::vector<CertSealRecord>& list) { return ListText(list, Seals::kPicture); }

std::string CertSealListToJsonWithSeals(const std::vector<CertSealRecord>& list) {
  return ListText(list, Seals::kList);
}
