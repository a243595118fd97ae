/*
 * Keeps a certificate's bytes, decoded form and properties behind the public context pointer.
 * Creation parses the bytes, lays the decoded form out in one buffer and points the public fields
 * into memory that the hidden state owns. The duplicate, free and property functions go from the
 * pointer back to that state, so all references to one context share one count and one set of
 * properties. Property values are copied on the way in and on the way out.
 */
#include "platform/cryptoapi/crypt_cert.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/cryptoapi/cert_layout.h"

namespace {

using platform::detail::Bytes;
using platform::detail::FlatBuffer;
using platform::detail::FlatWriter;

// An owned copy of CRYPT_KEY_PROV_INFO, so a stored property does not depend on the caller's
// memory. An absent name stays distinct from an empty one: nullopt comes back as a null pointer,
// an empty text as a lone terminator.
struct KeyProvInfoModel {
  struct Param {
    DWORD id;
    Bytes data;
    DWORD flags;
  };
  std::optional<std::u16string> container;
  std::optional<std::u16string> provider;
  DWORD provType = 0;
  DWORD flags = 0;
  std::vector<Param> params;
  DWORD keySpec = 0;
};

struct DataProperty {
  DWORD id;
  Bytes value;
};

struct ContextState {
  Bytes encoded;
  FlatBuffer info;
  std::optional<KeyProvInfoModel> keyProvInfo;  // CERT_KEY_PROV_INFO_PROP_ID
  std::vector<DataProperty> properties;         // every other property (a few at most)
  unsigned refs = 1;

  std::vector<DataProperty>::iterator Find(DWORD id) {
    return std::find_if(properties.begin(), properties.end(), [id](const DataProperty& p) { return p.id == id; });
  }
};

// What a PCCERT_CONTEXT points to: the public part first.
struct ContextBlock {
  // Must stay the first member: StateOf casts the address of context to the address of the block,
  // which the standard-layout assertion below supports.
  CERT_CONTEXT context;
  ContextState* state;
};
static_assert(std::is_standard_layout_v<ContextBlock>);

// Valid just for contexts made by CertCreateCertificateContext; a CERT_CONTEXT filled in by hand
// has no state pointer behind it.
ContextState& StateOf(PCCERT_CONTEXT context) {
  return *reinterpret_cast<const ContextBlock*>(context)->state;
}

std::optional<std::u16string> WideCopy(const WCHAR* text) {
  if (!text) return std::nullopt;
  return std::u16string(text);
}

WCHAR* WideText(FlatWriter& w, const std::optional<std::u16string>& text) {
  if (!text) return nullptr;
  WCHAR* out = w.Array<WCHAR>(text->size() + 1);
  // The terminator is counted: "abc" takes 4 units, 8 bytes. Array can yield null, and then
  // nothing is copied.
  if (out) std::memcpy(out, text->c_str(), (text->size() + 1) * sizeof(WCHAR));
  return out;
}

KeyProvInfoModel KeyProvInfoOf(const CRYPT_KEY_PROV_INFO& info) {
  KeyProvInfoModel m;
  m.container = WideCopy(info.pwszContainerName);
  m.provider = WideCopy(info.pwszProvName);
  m.provType = info.dwProvType;
  m.flags = info.dwFlags;
  m.keySpec = info.dwKeySpec;
  // A null array counts as no parameters whatever cProvParam says; the count given back later
  // comes from the vector.
  for (DWORD i = 0; info.rgProvParam && i < info.cProvParam; ++i) {
    const CRYPT_KEY_PROV_PARAM& p = info.rgProvParam[i];
    Bytes data = p.pbData ? Bytes(p.pbData, p.pbData + p.cbData) : Bytes{};
    m.params.push_back({p.dwParam, std::move(data), p.dwFlags});
  }
  return m;
}

void LayOutKeyProvInfo(FlatWriter& w, const KeyProvInfoModel& m) {
  // Reserved first so that the structure comes ahead of the texts and arrays it points to; its
  // content is written last, when those pointers are known.
  CRYPT_KEY_PROV_INFO* top = w.Array<CRYPT_KEY_PROV_INFO>(1);
  CRYPT_KEY_PROV_INFO info{};
  info.pwszContainerName = WideText(w, m.container);
  info.pwszProvName = WideText(w, m.provider);
  info.dwProvType = m.provType;
  info.dwFlags = m.flags;
  info.dwKeySpec = m.keySpec;
  info.cProvParam = static_cast<DWORD>(m.params.size());
  info.rgProvParam = m.params.empty() ? nullptr : w.Array<CRYPT_KEY_PROV_PARAM>(m.params.size());
  for (size_t i = 0; i < m.params.size(); ++i) {
    const auto& p = m.params[i];
    w.Set(info.rgProvParam, i,
          CRYPT_KEY_PROV_PARAM{p.id, w.Bytes(p.data), static_cast<DWORD>(p.data.size()), p.flags});
  }
  w.Set(top, 0, info);
}

// With a 20-byte value, a null out stores 20 and succeeds, a capacity of 16 stores 20 and fails
// without copying, and a capacity of 64 copies 20 bytes and stores 20.
BOOL CopyBytes(const Bytes& bytes, void* out, DWORD* cb) {
  const DWORD need = static_cast<DWORD>(bytes.size());
  if (!out) {
    *cb = need;
    return TRUE;
  }
  if (*cb < need) {
    *cb = need;
    return FALSE;
  }
  if (need) std::memcpy(out, bytes.data(), need);
  *cb = need;
  return TRUE;
}

}  // namespace

PCCERT_CONTEXT CertCreateCertificateContext(DWORD dwCertEncodingType, const BYTE* pbCertEncoded, DWORD cbCertEncoded) {
  if (!(dwCertEncodingType & X509_ASN_ENCODING)) return nullptr;
  auto cert = platform::detail::ReadCertificate(pbCertEncoded, cbCertEncoded);
  if (!cert) return nullptr;
  auto state = std::make_unique<ContextState>();
  state->encoded = std::move(cert->encoded);
  state->info = platform::detail::FlatBuild([&](FlatWriter& w) { LayOut(w, cert->info); });
  auto* block = new ContextBlock{};
  block->context.dwCertEncodingType = dwCertEncodingType;
  // Points into the vector owned by state, so encoded must not be resized or replaced while the
  // context lives.
  block->context.pbCertEncoded = state->encoded.data();
  block->context.cbCertEncoded = static_cast<DWORD>(state->encoded.size());
  block->context.pCertInfo = reinterpret_cast<CERT_INFO*>(state->info.get());
  block->state = state.release();
  return &block->context;
}

PCCERT_CONTEXT CertDuplicateCertificateContext(PCCERT_CONTEXT context) {
  if (context) ++StateOf(context).refs;
  return context;
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  if (!context) return TRUE;
  ContextState& state = StateOf(context);
  if (--state.refs == 0) {
    const auto* block = reinterpret_cast<const ContextBlock*>(context);
    delete block->state;
    delete block;
  }
  return TRUE;
}

CERT_EXTENSION* CertFindExtension(const char* pszObjId, DWORD cExtensions, CERT_EXTENSION* rgExtensions) {
  if (!pszObjId || !rgExtensions) return nullptr;
  for (DWORD i = 0; i < cExtensions; ++i) {
    if (rgExtensions[i].pszObjId && std::strcmp(rgExtensions[i].pszObjId, pszObjId) == 0) return &rgExtensions[i];
  }
  return nullptr;
}

BOOL CertSetCertificateContextProperty(PCCERT_CONTEXT context, DWORD dwPropId, DWORD /*dwFlags*/, const void* pvData) {
  if (!context || dwPropId == 0) return FALSE;
  ContextState& state = StateOf(context);
  if (dwPropId == CERT_KEY_PROV_INFO_PROP_ID) {
    if (pvData) {
      state.keyProvInfo = KeyProvInfoOf(*static_cast<const CRYPT_KEY_PROV_INFO*>(pvData));
    } else {
      state.keyProvInfo.reset();
    }
    return TRUE;
  }
  auto found = state.Find(dwPropId);
  if (!pvData) {
    if (found != state.properties.end()) state.properties.erase(found);
    return TRUE;
  }
  const auto* blob = static_cast<const CRYPT_DATA_BLOB*>(pvData);
  // A null pointer with a length of 0 is a valid empty value, which is stored and differs from
  // removal by a null pvData.
  if (!blob->pbData && blob->cbData) return FALSE;
  Bytes value = blob->pbData ? Bytes(blob->pbData, blob->pbData + blob->cbData) : Bytes{};
  if (found != state.properties.end()) {
    found->value = std::move(value);
  } else {
    state.properties.push_back({dwPropId, std::move(value)});
  }
  return TRUE;
}

BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT context, DWORD dwPropId, void* pvData, DWORD* pcbData) {
  if (!context || !pcbData) return FALSE;
  ContextState& state = StateOf(context);
  if (dwPropId == CERT_KEY_PROV_INFO_PROP_ID) {
    if (!state.keyProvInfo) return FALSE;
    // Laid out afresh for each call, so the pointers in the result lead into the caller's buffer
    // and not into state.
    return platform::detail::FlatOutput([&](FlatWriter& w) { LayOutKeyProvInfo(w, *state.keyProvInfo); }, pvData,
                                        pcbData);
  }
  auto found = state.Find(dwPropId);
  if (found == state.properties.end()) return FALSE;
  return CopyBytes(found->value, pvData, pcbData);
}
