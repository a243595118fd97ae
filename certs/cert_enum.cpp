#include "certs/cert_enum.h"

#include <string_view>

#include "certs/cert_fields.h"
#include "certs/cert_record.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "keys/device_table.h"
#include "keys/skf_walk.h"
#include "platform/cryptoapi/cert_store.h"

namespace {

constexpr int kSignatureCert = 2;
constexpr int kEncryptionCert = 1;

// A record of DER bytes with the fields that the source gives; false (and
// nothing filled) when the certificate's Base64 does not fit the record.
bool MakeRecord(const BYTE* der, DWORD length, int certType, int certAlg, std::string_view provider,
                std::string_view devSerial, CertRecord& rec) {
  rec = CertRecord{};
  if (!StoreCertBase64(&rec, frame::ToBase64(der, length))) return false;
  rec.certType = certType;
  rec.certAlg = certAlg;
  StoreText(rec.strCSPname, provider);
  StoreText(rec.strDevKeyID, devSerial);
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  return true;
}

// The signature certificate, then the encryption one.
void AppendContainerCerts(const SkfContainer& container, int certAlg, const std::string& provider,
                          const std::string& devSerial, std::vector<CertRecord>& out) {
  for (const BOOL signing : {TRUE, FALSE}) {
    const auto der = ExportSkfCertificate(container, signing);
    CertRecord rec;
    if (der && MakeRecord(der->data(), static_cast<DWORD>(der->size()), signing ? kSignatureCert : kEncryptionCert,
                          certAlg, provider, devSerial, rec)) {
      out.push_back(rec);
    }
  }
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
  std::vector<std::string> devices;
  if (!ListSkfDevices(lib.fn(), devices)) return -1;
  std::string serial;
  SkfWalk walk(lib.fn(), SkfWalk::Applications::kEvery);
  walk.onDevice = [&](SkfPlace& at) { serial = SkfDeviceSerial(at.device).value_or(""); };
  walk.onContainer = [&](SkfPlace& at) {
    ULONG type = 0;
    if (lib.fn().SKF_GetContainerType(at.container.get(), &type) == SAR_OK &&
        (type == SKF_CONTAINER_RSA || type == SKF_CONTAINER_ECC)) {
      AppendContainerCerts(at.container, static_cast<int>(type), providerName, serial, *out);
    }
    return SkfWalk::Step::kNext;
  };
  SkfPlace at;
  walk.Run(devices, at);
  return 0;
}

int EnumMyStoreCerts(std::vector<CertRecord>* out) {
  platform::CertStorePtr store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, u"MY"));
  if (!store) return err::kOpenStore;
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

int EnumAllCerts(std::vector<CertRecord>* out, frame::LeftCode& left) {
  const int rows = LoadDeviceTable();
  // The table is read by index: a walk never changes it.
  for (int i = 0; i < rows && static_cast<size_t>(i) < g_deviceTable.size(); ++i) {
    const DeviceRecord& row = g_deviceTable[static_cast<size_t>(i)];
    EnumSkfCerts(frame::FieldText(row.strCSPname), frame::FieldText(row.strSM2DLLname), out);
  }
  if (int code = EnumMyStoreCerts(out)) left.Leave(code);
  return static_cast<int>(out->size());
}
