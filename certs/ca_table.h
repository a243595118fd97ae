// The built-in table of other certificate authorities.
#pragma once

#include "frame/globals.h"

// Empties g_caDllTable and fills it with its three rows.
void BuildCaTable();
