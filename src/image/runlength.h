#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/secraster.h"

// Decodes RLE8 (or, with fourBit, RLE4) bitmap data into 24-bit rows of a width x height picture:
// `out` holds height rows of outRowLength bytes, bottom row first, and must start zeroed. The
// decoding forgives damage: runs that leave the picture are clipped, moves past its edges stop at
// them, and whatever the data does not reach stays black, as on a blank surface. Nothing is ever
// written outside the height x outRowLength bytes at `out`, however long or odd the data.
void DecodeRunLength(const uint8_t* data, size_t size, bool fourBit, const std::array<SECRgbQuad, 256>& table,
                     int width, int height, uint8_t* out, size_t outRowLength);
