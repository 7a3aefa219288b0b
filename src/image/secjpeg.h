#pragma once

#include "image/secraster.h"

// The JPEG file format of SECRaster, on the libjpeg API. Reading gives a 24-bit bottom-up picture
// (greyscale files too, and CMYK files converted to colour); writing makes a baseline file. A file
// the decoder cannot read, an empty file or a refused size ends the read with failure; a file cut
// off early still loads, its missing part filled in by the decoder.
class SECJpeg : public SECRaster {
public:
    static constexpr int kDefaultQuality = 75;

    SECJpeg();

    bool ReadBody(QIODevice& file, const SECProgress& progress) override;
    bool WriteBody(QIODevice& file) override;

    int Quality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }
    // Asks the decoder for a 256-colour picture (when the quantise-on-read colour count is set too).
    void SetQuantizeOnRead(bool on) { m_quantizeOnRead = on; }
    void SetSmoothing(int factor) { m_smoothing = factor; }
    void SetOptimizeCoding(bool on) { m_optimizeCoding = on; }
    void SetArithmeticCoding(bool on) { m_arithmeticCoding = on; }

private:
    bool m_quantizeOnRead = false;
    int m_quality = kDefaultQuality;
    int m_smoothing = 0;
    bool m_optimizeCoding = false;
    bool m_arithmeticCoding = false;
};
