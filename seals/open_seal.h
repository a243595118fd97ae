// The open seal container: the one process-wide container that was opened
// from stored data or started new.  Both parts are empty at load.
#pragma once

#include <optional>
#include <vector>

#include "seals/seal_format.h"

extern std::optional<SealContainerHeader> g_sealHeader;  // copy of the stored header, or none
extern std::vector<BYTE> g_sealBody;                     // the plain body, empty when none

// Drops both parts: no container is open afterwards.
void DropOpenSeal();
