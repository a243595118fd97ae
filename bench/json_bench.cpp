// Json::Parse and Serialize of a 1 MiB text shaped like the device table:
// a "CAlist" of providers, each with a "Devlist" of device records.
#include <benchmark/benchmark.h>

#include <string>

#include "codecs/json.h"

namespace {

const std::string& DeviceTableText() {
  static const std::string text = [] {
    std::string t = "{\"CAlist\": [";
    for (int ca = 0; t.size() < (1u << 20) - 600; ++ca) {
      if (ca) t += ", ";
      t += "{\"CAname\": \"CA " + std::to_string(ca) + "\", \"Devlist\": [";
      for (int d = 0; d < 4; ++d) {
        if (d) t += ",\n";
        t += "{\"strCSPname\": \"Key Provider " + std::to_string(ca) + "\\u0020CSP v1.0\", "
             "\"strDevname\": \"USBKEY-" + std::to_string(d) + "\", "
             "\"strSM2DLLname\": \"skf_" + std::to_string(ca) + ".dll\", "
             "\"strPrvKeyDecryptFunctionName\": \"PrvKeyDecrypt\", "
             "\"strDevNameType\": \"KEY" + std::to_string(d) + "\", \"nIndex\": " + std::to_string(d) + "}";
      }
      t += "]}";
    }
    return t + "]}";
  }();
  return text;
}

void BM_JsonParse_DeviceTable(benchmark::State& state) {
  const std::string& text = DeviceTableText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::Parse(text.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JsonSerialize_DeviceTable(benchmark::State& state) {
  const Json value = Json::Parse(DeviceTableText().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(value.Serialize());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DeviceTableText().size()));
}

}  // namespace

BENCHMARK(BM_JsonParse_DeviceTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonSerialize_DeviceTable)->Unit(benchmark::kMillisecond);
