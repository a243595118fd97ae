#include "keys/hs_library.h"

#include "platform/win32/module.h"

namespace hs {
namespace {

struct Functions {
  decltype(&HSListReaders) listReaders;
  decltype(&HSGetDevState) getDevState;
  decltype(&HSConnectDev) connectDev;
  decltype(&HSDisconnectDev) disconnectDev;
  decltype(&HSBeginTransaction) beginTransaction;
  decltype(&HSEndTransaction) endTransaction;
  decltype(&HSListContainers) listContainers;
  decltype(&HSGetContainerParam) getContainerParam;
  decltype(&HSReadCert) readCert;
  decltype(&HSGetCertInfo) getCertInfo;
  decltype(&HSReadFile) readFile;
  decltype(&HSReadDSN) readDsn;
  decltype(&HSGetSerial) getSerial;
  decltype(&HSVerifyUserPin) verifyUserPin;
  decltype(&HSRSADecrypt) rsaDecrypt;
  decltype(&HSRSAEncryptSoft) rsaEncryptSoft;
  decltype(&HSDESCbc) desCbc;
};

template <typename Fn>
bool Fetch(HMODULE module, const char* name, Fn& slot) {
  slot = platform::GetProc<Fn>(module, name);
  return slot != nullptr;
}

// The library with every function, or nothing; tried again while missing.
struct Library {
  platform::ModuleHandle module;
  Functions functions{};

  bool Load() {
    platform::ModuleHandle candidate(LoadLibraryA("GEA20060.dll"));
    if (!candidate) return false;
    HMODULE m = candidate.get();
    Functions f{};
    const bool complete =
        Fetch(m, "HSListReaders", f.listReaders) && Fetch(m, "HSGetDevState", f.getDevState) &&
        Fetch(m, "HSConnectDev", f.connectDev) && Fetch(m, "HSDisconnectDev", f.disconnectDev) &&
        Fetch(m, "HSBeginTransaction", f.beginTransaction) && Fetch(m, "HSEndTransaction", f.endTransaction) &&
        Fetch(m, "HSListContainers", f.listContainers) && Fetch(m, "HSGetContainerParam", f.getContainerParam) &&
        Fetch(m, "HSReadCert", f.readCert) && Fetch(m, "HSGetCertInfo", f.getCertInfo) &&
        Fetch(m, "HSReadFile", f.readFile) && Fetch(m, "HSReadDSN", f.readDsn) &&
        Fetch(m, "HSGetSerial", f.getSerial) && Fetch(m, "HSVerifyUserPin", f.verifyUserPin) &&
        Fetch(m, "HSRSADecrypt", f.rsaDecrypt) && Fetch(m, "HSRSAEncryptSoft", f.rsaEncryptSoft) &&
        Fetch(m, "HSDESCbc", f.desCbc);
    if (!complete) return false;
    module = std::move(candidate);
    functions = f;
    return true;
  }
};

const Functions* Loaded() {
  static Library library;
  if (!library.module && !library.Load()) return nullptr;
  return &library.functions;
}

template <auto Member, typename... Args>
int Call(Args... args) {
  const Functions* f = Loaded();
  return f ? (f->*Member)(args...) : kNoDevice;
}

}  // namespace

bool LibraryPresent() { return Loaded() != nullptr; }

int ListReaders(char* readers, int* length, int* count) {
  return Call<&Functions::listReaders>(readers, length, count);
}
int GetDevState(const char* reader, int* state) { return Call<&Functions::getDevState>(reader, state); }
int ConnectDev(const char* reader, HSDEVICE* device) { return Call<&Functions::connectDev>(reader, device); }
int DisconnectDev(HSDEVICE device) { return Call<&Functions::disconnectDev>(device); }
int BeginTransaction(HSDEVICE device) { return Call<&Functions::beginTransaction>(device); }
int EndTransaction(HSDEVICE device) { return Call<&Functions::endTransaction>(device); }
int ListContainers(HSDEVICE device, char* containers, int* length, int* count) {
  return Call<&Functions::listContainers>(device, containers, length, count);
}
int GetContainerParam(HSDEVICE device, const char* container, int* flags) {
  return Call<&Functions::getContainerParam>(device, container, flags);
}
int ReadCert(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length) {
  return Call<&Functions::readCert>(device, container, certType, cert, length);
}
int GetCertInfo(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length, BYTE* info) {
  return Call<&Functions::getCertInfo>(device, container, certType, cert, length, info);
}
int ReadFile(HSDEVICE device, int fileId, int offset, BYTE* buffer, int* length) {
  return Call<&Functions::readFile>(device, fileId, offset, buffer, length);
}
int ReadDSN(HSDEVICE device, BYTE* buffer, int* length) { return Call<&Functions::readDsn>(device, buffer, length); }
int GetSerial(HSDEVICE device, BYTE* serial) { return Call<&Functions::getSerial>(device, serial); }
int VerifyUserPin(HSDEVICE device, const char* pin, int* retries) {
  return Call<&Functions::verifyUserPin>(device, pin, retries);
}
int RSADecrypt(HSDEVICE device, const char* container, int keySpec, int flags, const BYTE* cipher,
               int cipherLength, BYTE* plain, int* plainLength) {
  return Call<&Functions::rsaDecrypt>(device, container, keySpec, flags, cipher, cipherLength, plain, plainLength);
}
int RSAEncryptSoft(const HSRsaPublicKey& key, int flags, const BYTE* data, int dataLength, BYTE* cipher,
                   int* cipherLength) {
  return Call<&Functions::rsaEncryptSoft>(key, flags, data, dataLength, cipher, cipherLength);
}
int DESCbc(const BYTE* key, int keyLength, const BYTE* iv, int mode, const BYTE* data, int dataLength, BYTE* out,
           int* outLength) {
  return Call<&Functions::desCbc>(key, keyLength, iv, mode, data, dataLength, out, outLength);
}

}  // namespace hs
