#include "seals/open_seal.h"

std::optional<SealContainerHeader> g_sealHeader;
std::vector<BYTE> g_sealBody;

void DropOpenSeal() {
  g_sealHeader.reset();
  g_sealBody.clear();
  g_sealBody.shrink_to_fit();
}
