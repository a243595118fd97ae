// The built-in table of other certificate authorities.
#pragma once

#include <vector>

#include "keysign/records.h"

extern std::vector<CaDllEntry> g_caDllTable;

// Empties g_caDllTable and fills it with its three rows.
void BuildCaTable();
