// Containers, their key pairs and certificates.
#include <cstring>

#include "devices/softskf/token.h"
#include "platform/os/file_bytes.h"

using namespace softskf;

namespace {

// Keeps each container as a directory whose container.rec holds its type, with the public key,
// sealed private key and certificate of each usage in files beside it. Creating or opening a
// container yields a handle to an object that shares its application, so the login state is read
// live through that application. The calls that alter stored data run under RunChange and need the
// user logged in; listing, opening and exporting run under RunExport without that test here. Key
// generation checks the type, stores the pair, then writes the new type. That type later decides
// how the public key file is read.
constexpr ULONG kMaxCertificate = 8192;

// Joins the name as given. Callers that take it from outside run ValidName before the path reaches
// the file system.
std::string ContainerDir(const Application& app, const std::string& name) { return ContainersDir(app) + "/" + name; }

// Builds a fresh record instead of loading the stored one, so the type is the one field handed to
// Save.
bool SetType(const Container& container, ULONG type) {
  Record record;
  record.SetNumber("type", type);
  return record.Save(container.dir + "/container.rec");
}

// A container handle whose application has the user PIN verified.
ULONG LoggedInContainer(HCONTAINER handle, std::shared_ptr<Container>& container) {
  // Set even when the login is missing, so callers must go by the return code and not by the
  // pointer.
  container = Find<Container>(handle);
  if (!container) return SAR_INVALIDHANDLEERR;
  return container->app->userLoggedIn ? SAR_OK : SAR_USER_NOT_LOGGED_IN;
}

// Seals and stores a private key and its public part.
ULONG StoreKeyPair(Container& container, bool sign, const Secret& privatePart, const Bytes& publicPart) {
  // Sealing comes before the first write, so a failure here leaves the stored pair as it was. The
  // context is built from the container and the usage as well as the key.
  Bytes sealed = Seal(container.app->tokenKey.bytes(), privatePart.bytes(), KeyContext(container, sign));
  if (sealed.empty()) return SAR_FAIL;
  if (!WriteBytes(KeyPath(container, sign, "pub"), publicPart) || !WriteBytes(KeyPath(container, sign, "key"), sealed)) {
    return SAR_WRITEFILEERR;
  }
  // A certificate for the replaced pair no longer fits, and the key object held in memory would
  // still be the old one, so both go. The result of remove is ignored because a first generation
  // has no certificate to delete.
  std::remove(KeyPath(container, sign, "cer").c_str());
  (sign ? container.signKey : container.encKey).reset();
  return SAR_OK;
}

// Makes an SM2 pair, splits it into public coordinates and private scalar and stores both. The
// caller's blob is filled only after the files and the type are saved, so an error leaves it
// untouched.
ULONG GenerateEcc(HCONTAINER hContainer, bool sign, ECCPUBLICKEYBLOB* pBlob) {
  std::shared_ptr<Container> container;
  ULONG rv = LoggedInContainer(hContainer, container);
  if (rv != SAR_OK) return rv;
  // Tested before any key is made: otherwise a call that cannot return its public key would
  // already have replaced the stored pair.
  if (!pBlob) return SAR_INVALIDPARAMERR;
  const ULONG type = ContainerType(*container);
  // The signature pair must come first. On an empty container sign = false is refused here; after
  // a run with sign = true the type is ECC and the same call passes. An RSA container is refused
  // for both usages.
  if (type == SKF_CONTAINER_RSA || (!sign && type != SKF_CONTAINER_ECC)) return SAR_KEYINFOTYPEERR;
  PkeyPtr key = GenerateSm2();
  if (!key) return SAR_FAIL;
  Bytes xy = Sm2PublicXY(key.get());
  Secret d = Sm2PrivateScalar(key.get());
  if (xy.empty() || d.empty()) return SAR_FAIL;
  rv = StoreKeyPair(*container, sign, d, xy);
  if (rv != SAR_OK) return rv;
  if (!SetType(*container, SKF_CONTAINER_ECC)) return SAR_WRITEFILEERR;
  *pBlob = PublicBlob(xy);
  return SAR_OK;
}

}  // namespace

SOFTSKF_EXPORT ULONG SKF_EnumContainer(HAPPLICATION hApplication, LPSTR szContainerName, ULONG* pulSize) {
  return RunExport("SKF_EnumContainer", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::vector<std::string> names;
    // A directory whose container.rec does not load is left out, which is the same record test
    // that SKF_OpenContainer makes.
    for (const auto& name : SubDirs(ContainersDir(*app)))
      if (Record::Load(ContainerDir(*app, name) + "/container.rec")) names.push_back(name);
    return CopyNameList(names, szContainerName, pulSize);
  });
}

SOFTSKF_EXPORT ULONG SKF_CreateContainer(HAPPLICATION hApplication, LPSTR szContainerName, HCONTAINER* phContainer) {
  return RunChange("SKF_CreateContainer", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    if (!app->userLoggedIn) return SAR_USER_NOT_LOGGED_IN;
    std::string name;
    if (!ArgText(szContainerName, name) || !phContainer) return SAR_INVALIDPARAMERR;
    if (!ValidName(name)) return SAR_NAMELENERR;
    auto container = std::make_shared<Container>();
    // Shares ownership, so the application object lives at least as long as this container object.
    container->app = app;
    container->name = name;
    container->dir = ContainerDir(*app, name);
    // Any directory of that name counts as taken, whether or not it holds a record.
    if (IsDir(container->dir)) return SAR_FILE_ALREADY_EXIST;
    // The empty type lets the first generated pair be either ECC or RSA. The directory must exist
    // before the record can be saved in it.
    if (!platform::MakePrivateDirs(container->dir) || !SetType(*container, SKF_CONTAINER_EMPTY)) return SAR_WRITEFILEERR;
    *phContainer = AddObject(container);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_DeleteContainer(HAPPLICATION hApplication, LPSTR szContainerName) {
  return RunChange("SKF_DeleteContainer", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    if (!app->userLoggedIn) return SAR_USER_NOT_LOGGED_IN;
    std::string name;
    if (!ArgText(szContainerName, name)) return SAR_INVALIDPARAMERR;
    // ValidName runs first, so a refused name never becomes a path for RemoveTree. Only the
    // directory is tested, so a container without a readable record can still be deleted.
    if (!ValidName(name) || !IsDir(ContainerDir(*app, name))) return SAR_FAIL;
    return RemoveTree(ContainerDir(*app, name)) ? SAR_OK : SAR_FILEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_OpenContainer(HAPPLICATION hApplication, LPSTR szContainerName, HCONTAINER* phContainer) {
  return RunExport("SKF_OpenContainer", [&]() -> ULONG {
    auto app = Find<Application>(hApplication);
    if (!app) return SAR_INVALIDHANDLEERR;
    std::string name;
    if (!ArgText(szContainerName, name) || !phContainer) return SAR_INVALIDPARAMERR;
    auto container = std::make_shared<Container>();
    container->app = app;
    container->name = name;
    container->dir = ContainerDir(*app, name);
    // A refused name stops before the record is looked for, and both cases return the same code.
    if (!ValidName(name) || !Record::Load(container->dir + "/container.rec")) return SAR_FAIL;
    *phContainer = AddObject(container);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_CloseContainer(HCONTAINER hContainer) {
  return RunExport("SKF_CloseContainer", [&] {
    // RemoveObject takes a bare handle, so the typed lookup comes first to refuse a handle of
    // another kind.
    return Find<Container>(hContainer) && RemoveObject(hContainer) ? SAR_OK : SAR_INVALIDHANDLEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_GetContainerType(HCONTAINER hContainer, ULONG* pulContainerType) {
  return RunExport("SKF_GetContainerType", [&]() -> ULONG {
    auto container = Find<Container>(hContainer);
    if (!container) return SAR_INVALIDHANDLEERR;
    if (!pulContainerType) return SAR_INVALIDPARAMERR;
    *pulContainerType = ContainerType(*container);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_GenECCKeyPair(HCONTAINER hContainer, ULONG ulAlgId, ECCPUBLICKEYBLOB* pBlob) {
  return RunChange("SKF_GenECCKeyPair", [&]() -> ULONG {
    if (ulAlgId != SGD_SM2_1) return SAR_NOTSUPPORTYETERR;
    return GenerateEcc(hContainer, true, pBlob);
  });
}

SOFTSKF_EXPORT ULONG SoftSKF_GenECCEncryptionKeyPair(HCONTAINER hContainer, ECCPUBLICKEYBLOB* pBlob) {
  return RunChange("SoftSKF_GenECCEncryptionKeyPair", [&] { return GenerateEcc(hContainer, false, pBlob); });
}

SOFTSKF_EXPORT ULONG SKF_GenRSAKeyPair(HCONTAINER hContainer, ULONG ulBitsLen, RSAPUBLICKEYBLOB* pBlob) {
  return RunChange("SKF_GenRSAKeyPair", [&]() -> ULONG {
    std::shared_ptr<Container> container;
    ULONG rv = LoggedInContainer(hContainer, container);
    if (rv != SAR_OK) return rv;
    if (!pBlob) return SAR_INVALIDPARAMERR;
    if (ulBitsLen != 1024 && ulBitsLen != 2048) return SAR_MODULUSLENERR;
    // Empty and RSA containers both pass, so a second call replaces the earlier RSA pair.
    if (ContainerType(*container) == SKF_CONTAINER_ECC) return SAR_KEYINFOTYPEERR;
    PkeyPtr key = GenerateRsa(ulBitsLen);
    if (!key) return SAR_GENRSAKEYERR;
    auto blob = RsaPublicBlob(key.get());
    Secret der = RsaPrivateDer(key.get());
    if (!blob || der.empty()) return SAR_GENRSAKEYERR;
    // The pair goes under the signature usage. Its public part is the raw image of the whole
    // RSAPUBLICKEYBLOB, not bare coordinates as for ECC, and SKF_ExportPublicKey depends on that
    // layout.
    rv = StoreKeyPair(*container, true, der, Bytes(reinterpret_cast<uint8_t*>(&*blob),
                                                      reinterpret_cast<uint8_t*>(&*blob) + sizeof *blob));
    if (rv != SAR_OK) return rv;
    if (!SetType(*container, SKF_CONTAINER_RSA)) return SAR_WRITEFILEERR;
    *pBlob = *blob;
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_ImportCertificate(HCONTAINER hContainer, BOOL bSignFlag, BYTE* pbCert, ULONG ulCertLen) {
  return RunChange("SKF_ImportCertificate", [&]() -> ULONG {
    std::shared_ptr<Container> container;
    ULONG rv = LoggedInContainer(hContainer, container);
    if (rv != SAR_OK) return rv;
    if (!pbCert || ulCertLen == 0) return SAR_INVALIDPARAMERR;
    // Lengths from 1 to 8192 pass and 8193 is the first refused. The bytes are then stored
    // unchanged for the chosen usage.
    if (ulCertLen > kMaxCertificate) return SAR_INDATALENERR;
    return WriteBytes(KeyPath(*container, bSignFlag, "cer"), Bytes(pbCert, pbCert + ulCertLen)) ? SAR_OK
                                                                                               : SAR_WRITEFILEERR;
  });
}

SOFTSKF_EXPORT ULONG SKF_ExportCertificate(HCONTAINER hContainer, BOOL bSignFlag, BYTE* pbCert, ULONG* pulCertLen) {
  return RunExport("SKF_ExportCertificate", [&]() -> ULONG {
    auto container = Find<Container>(hContainer);
    if (!container) return SAR_INVALIDHANDLEERR;
    auto der = ReadBytes(KeyPath(*container, bSignFlag, "cer"));
    if (!der) return SAR_CERTNOTFOUNTERR;
    return CopyOut(der->data(), der->size(), pbCert, pulCertLen);
  });
}

SOFTSKF_EXPORT ULONG SKF_ExportPublicKey(HCONTAINER hContainer, BOOL bSignFlag, BYTE* pbBlob, ULONG* pulBlobLen) {
  return RunExport("SKF_ExportPublicKey", [&]() -> ULONG {
    auto container = Find<Container>(hContainer);
    if (!container) return SAR_INVALIDHANDLEERR;
    // The type tells the two layouts of the public key file apart. An RSA file is already the blob
    // and needs only its size checked; an ECC file holds the coordinates, from which the blob is
    // rebuilt.
    if (ContainerType(*container) == SKF_CONTAINER_RSA) {
      auto blob = ReadBytes(KeyPath(*container, bSignFlag, "pub"));
      if (!blob || blob->size() != sizeof(RSAPUBLICKEYBLOB)) return SAR_KEYNOTFOUNTERR;
      return CopyOut(blob->data(), blob->size(), pbBlob, pulBlobLen);
    }
    auto xy = EccPublic(*container, bSignFlag);
    if (!xy) return SAR_KEYNOTFOUNTERR;
    ECCPUBLICKEYBLOB blob = PublicBlob(*xy);
    return CopyOut(&blob, sizeof blob, pbBlob, pulBlobLen);
  });
}
