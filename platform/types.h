// Base types of the platform layer.
#pragma once

#include "keysign/types.h"
