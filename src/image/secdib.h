#pragma once

#include "image/secraster.h"

struct SECDibLayout;

// The BMP file format of SECRaster. The reader trusts nothing in the file: every size, offset and
// count is checked against the file and against the largest picture we hold, so a damaged or crafted
// file fails cleanly. Run-length compressed and 16- or 32-bit files are kept as they are and
// converted afterwards (CImageHolder::Normalise).
class SECDib : public SECRaster {
public:
    bool ReadBody(QIODevice& file, const SECProgress& progress) override;
    bool WriteBody(QIODevice& file) override;

private:
    // The pixel rows after the headers, and the picture taken over from what the headers said.
    bool ReadPixels(QIODevice& file, SECDibLayout& layout);
};
