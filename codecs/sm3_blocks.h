// The compression loops behind CSm3: a portable one and, where the
// processor has AVX2 and BMI2, one that expands the message with vectors,
// and one that does it with AVX-512 where that is there too.
// All give the same chaining value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

namespace sm3 {

// v = CF(v, block) for each of the blocks 64-byte blocks at data.
using CompressLoop = void (*)(uint32_t v[8], const BYTE* data, size_t blocks);

CompressLoop PortableCompressLoop();
CompressLoop VectorCompressLoop();  // null where the processor lacks AVX2 or BMI2
CompressLoop Avx512CompressLoop();  // null where it also lacks AVX-512F and VL

}  // namespace sm3
