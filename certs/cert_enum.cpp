#include "certs/cert_enum.h"

#include <cstring>
#include <string_view>

#include "certs/cert_fields.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "keys/device_table.h"
#include "keys/skf_library.h"
#include "codecs/base64.h"
#include "frame/last_error.h"
#include "platform/cryptoapi/cert_store.h"

namespace {

constexpr int kSignatureCert = 2;
constexpr int kEncryptionCert = 1;
// Buffers that the libraries write into.
constexpr size_t kDevInfoBytes = 512;
constexpr ULONG kContainerListBytes = 1024;
constexpr ULONG kCertBytes = 2048;

// A record of DER bytes with the fields that the source gives; false (and
// nothing filled) when the certificate's Base64 does not fit the record.
bool MakeRecord(const BYTE* der, DWORD length, int certType, int certAlg, std::string_view provider,
                std::string_view devSerial, CertRecord& rec) {
  rec = CertRecord{};
  CBase64Coder coder;
  coder.Encode(der, length);
  if (!StoreCertBase64(&rec, std::string_view(coder.EncodedText(), coder.EncodedLength()))) return false;
  rec.certType = certType;
  rec.certAlg = certAlg;
  StoreText(rec.strCSPname, provider);
  StoreText(rec.strDevKeyID, devSerial);
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  return true;
}

// The device's serial from its DEVINFO, "" when it cannot be read.
std::string DeviceSerial(const SkfFunctions& fn, DEVHANDLE dev) {
  alignas(DEVINFO) unsigned char block[kDevInfoBytes] = {};
  static_assert(sizeof(DEVINFO) <= kDevInfoBytes);
  auto* info = reinterpret_cast<DEVINFO*>(block);
  if (fn.SKF_GetDevInfo(dev, info) != SAR_OK) return std::string();
  return std::string(info->SerialNumber, strnlen(info->SerialNumber, sizeof info->SerialNumber));
}

void AppendContainerCerts(const SkfFunctions& fn, HCONTAINER con, int certAlg, const std::string& provider,
                          const std::string& devSerial, std::vector<CertRecord>& out) {
  for (const BOOL signing : {TRUE, FALSE}) {
    BYTE der[kCertBytes] = {};
    ULONG length = sizeof der;
    if (fn.SKF_ExportCertificate(con, signing, der, &length) != SAR_OK) continue;
    CertRecord rec;
    if (MakeRecord(der, std::min<ULONG>(length, sizeof der), signing ? kSignatureCert : kEncryptionCert, certAlg,
                   provider, devSerial, rec)) {
      out.push_back(rec);
    }
  }
}

void AppendApplicationCerts(const SkfFunctions& fn, HAPPLICATION app, const std::string& provider,
                            const std::string& devSerial, std::vector<CertRecord>& out) {
  char list[kContainerListBytes] = {};
  ULONG size = sizeof list;
  if (fn.SKF_EnumContainer(app, list, &size) != SAR_OK) return;
  for (const std::string& name : SplitSkfNames(list, size, sizeof list)) {
    HCONTAINER con = nullptr;
    if (fn.SKF_OpenContainer(app, SkfText(name), &con) != SAR_OK) continue;
    ULONG type = 0;
    if (fn.SKF_GetContainerType(con, &type) == SAR_OK && (type == SKF_CONTAINER_RSA || type == SKF_CONTAINER_ECC)) {
      AppendContainerCerts(fn, con, static_cast<int>(type), provider, devSerial, out);
    }
    fn.SKF_CloseContainer(con);
  }
}

void AppendDeviceCerts(const SkfFunctions& fn, const std::string& device, const std::string& provider,
                       std::vector<CertRecord>& out) {
  DEVHANDLE dev = nullptr;
  if (fn.SKF_ConnectDev(SkfText(device), &dev) != SAR_OK) return;
  const std::string serial = DeviceSerial(fn, dev);
  std::vector<std::string> apps;
  if (ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumApplication(dev, b, n); }, apps)) {
    for (const std::string& name : apps) {
      HAPPLICATION app = nullptr;
      if (fn.SKF_OpenApplication(dev, SkfText(name), &app) != SAR_OK) continue;
      AppendApplicationCerts(fn, app, provider, serial, out);
      fn.SKF_CloseApplication(app);
    }
  }
  fn.SKF_DisConnectDev(dev);
}

}  // namespace

int EnumSkfCerts(const std::string& providerName, const std::string& libraryFileName, std::vector<CertRecord>* out) {
  SkfLibrary lib;
  if (!out || lib.Load(libraryFileName) != SkfLoad::kOk) return -1;
  // One more reference, never given back: key libraries stay loaded.
  LoadLibraryA(libraryFileName.c_str());
  if (!lib.Provides({SkfFn::SKF_GetDevInfo, SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev,
                     SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication,
                     SkfFn::SKF_EnumContainer, SkfFn::SKF_OpenContainer, SkfFn::SKF_GetContainerType,
                     SkfFn::SKF_CloseContainer, SkfFn::SKF_ExportCertificate})) {
    return 0;
  }
  const SkfFunctions& fn = lib.fn();
  std::vector<std::string> devices;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumDev(TRUE, b, n); }, devices)) return -1;
  for (const std::string& device : devices) AppendDeviceCerts(fn, device, providerName, *out);
  return 0;
}

int EnumMyStoreCerts(std::vector<CertRecord>* out) {
  platform::CertStorePtr store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, u"MY"));
  if (!store) {
    frame::SetLastError(err::kOpenStore);
    return -1;
  }
  for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store.get(), nullptr); cert;
       cert = CertEnumCertificatesInStore(store.get(), cert)) {
    const CString provider = CspNameOfCert(cert);
    if (provider.str().find("Microsoft") == std::string::npos) continue;
    CertRecord rec;
    if (MakeRecord(cert->pbCertEncoded, cert->cbCertEncoded, KeyUsageClass(cert), CertAlgorithmClass(cert),
                   provider.str(), "", rec)) {
      out->push_back(rec);
    }
  }
  return 0;
}

int EnumAllCerts(std::vector<CertRecord>* out) {
  const int rows = LoadDeviceTable();
  // The table is read by index: a walk never changes it.
  for (int i = 0; i < rows && static_cast<size_t>(i) < g_deviceTable.size(); ++i) {
    const DeviceRecord& row = g_deviceTable[static_cast<size_t>(i)];
    EnumSkfCerts(frame::FieldText(row.strCSPname), frame::FieldText(row.strSM2DLLname), out);
  }
  EnumMyStoreCerts(out);
  return static_cast<int>(out->size());
}
