#include "seals/open_seal.h"

// Constant-initialized here, before any of library/globals.cpp.
constinit std::optional<SealContainerHeader> g_sealHeader;
constinit std::vector<BYTE> g_sealBody;

void DropOpenSeal() {
  g_sealHeader.reset();
  g_sealBody.clear();
  g_sealBody.shrink_to_fit();
}
