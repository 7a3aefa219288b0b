#pragma once

#include "image/imageprogress.h"

class SECRaster;

// Resizing of a picture into a new one of the given size. Both report progress every 5 % of the
// destination rows; a negative answer throws CSilentAbandon. False when the sizes are refused or the
// memory cannot be had; the source is never changed.

// 24-bit pictures, in 8.8 fixed-point steps: each destination pixel averages the block of source
// pixels it covers, and where the block is less than two pixels deep in a direction and the position
// falls between pixels, each sample is a bilinear blend of its 2 x 2 neighbourhood instead.
bool ResampleTrueColor(const SECRaster& source, SECRaster& target, int width, int height,
                       const SECProgress& progress);

// Pictures of fewer than 8 bits: nearest neighbour, keeping depth and colour table.
bool ResampleNearest(const SECRaster& source, SECRaster& target, int width, int height,
                     const SECProgress& progress);
