/*
 * Two picture resizers share a progress helper pair: ProgressStep picks a destination-row interval
 * of about 5 % of the height, and ReportRow reports the percentage done on rows that are multiples
 * of it. ResampleTrueColor walks the source in 8.8 fixed-point steps, averaging or blending 24-bit
 * pixels. ResampleNearest maps each destination pixel to one source pixel and copies the palette.
 * Each first has target.Create the picture at its new size and depth, then fills it row by row.
 */
#include "resampler.h"

#include <algorithm>
#include <cmath>

#include "image/secraster.h"

namespace {

int ProgressStep(int height)
{
    // At least 1, so the modulo in ReportRow never divides by zero: height 200 gives 10, but
    // height 5 gives lround(0.25) = 0, raised to 1.
    return std::max(1, int(std::lround(height * 0.05)));
}

void ReportRow(const SECProgress& progress, int row, int height, int step)
{
    // Row 0 always reports, so 0 % is the first report.
    if (row % step == 0) {
        progress.Report(int(std::lround(double(row) * 100.0 / height)));
    }
}

} // namespace

bool ResampleTrueColor(const SECRaster& source, SECRaster& target, int width, int height,
                       const SECProgress& progress)
{
    if (source.BitsPerPixel() != 24 || source.IsCompressed() || !target.Create(width, height, 24)) {
        return false;
    }
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    // Source pixels per destination pixel, times 256: shrinking 1000 to 400 gives 640 (2.5
    // pixels), enlarging 100 to 300 gives 85 (a third of a pixel).
    const int64_t stepX = int64_t(sourceWidth) * 256 / width;
    const int64_t stepY = int64_t(sourceHeight) * 256 / height;
    const int step = ProgressStep(height);

    // Adds the bilinear blend of the 2 x 2 neighbourhood at (x, y) to the sums; at the last row or
    // column the edge sample stands in for the missing neighbour.
    auto addBlend = [&](int x, int y, int fx, int fy, int64_t* sums) {
        const size_t x0 = size_t(x) * 3;
        // The neighbour is clamped to the last column so x + 1 never reads past the row.
        const size_t x1 = size_t(std::min(x + 1, sourceWidth - 1)) * 3;
        const uint8_t* row0 = source.Row(y);
        const uint8_t* row1 = source.Row(std::min(y + 1, sourceHeight - 1));
        for (size_t channel = 0; channel < 3; ++channel) {
            const int64_t top = int64_t(row0[x0 + channel]) * (256 - fx) + int64_t(row0[x1 + channel]) * fx;
            const int64_t bottom =
                int64_t(row1[x0 + channel]) * (256 - fx) + int64_t(row1[x1 + channel]) * fx;
            // Each pair of weights sums to 256, so the >> 16 removes both scalings and leaves a
            // value in 0..255.
            sums[channel] += (top * (256 - fy) + bottom * fy) >> 16;
        }
    };

    int64_t yAcc = 0;
    for (int i = 0; i < height; ++i, yAcc += stepY) {
        ReportRow(progress, i, height, step);
        const int sy = int(yAcc >> 8);
        const int fy = int(yAcc & 255);
        // Whole source rows the step covers, cut to the rows left below sy and never less than 1.
        const int rows = std::max<int>(1, int(std::min<int64_t>(stepY >> 8, sourceHeight - sy)));
        uint8_t* out = target.Row(i);
        int64_t xAcc = 0;
        for (int j = 0; j < width; ++j, xAcc += stepX, out += 3) {
            const int sx = int(xAcc >> 8);
            const int fx = int(xAcc & 255);
            const int cols = std::max<int>(1, int(std::min<int64_t>(stepX >> 8, sourceWidth - sx)));
            int64_t sums[3] = {0, 0, 0};
            // With step 85, j = 1 gives sx = 0 and fx = 85 with cols = 1, so the blend is used;
            // with step 640, j = 1 gives sx = 2 and fx = 128, but cols = 2 and rows = 2, so a
            // plain 2 x 2 box average is taken and the fraction is ignored.
            if ((fx != 0 || fy != 0) && (rows < 2 || cols < 2)) {
                for (int r = 0; r < rows; ++r) {
                    for (int c = 0; c < cols; ++c) {
                        addBlend(sx + c, sy + r, fx, fy, sums);
                    }
                }
            } else {
                for (int r = 0; r < rows; ++r) {
                    const uint8_t* p = source.Row(sy + r) + size_t(sx) * 3;
                    for (int c = 0; c < cols; ++c, p += 3) {
                        sums[0] += p[0];
                        sums[1] += p[1];
                        sums[2] += p[2];
                    }
                }
            }
            // rows and cols are each at least 1, so count is never zero.
            const int64_t count = int64_t(rows) * cols;
            out[0] = uint8_t(sums[0] / count);
            out[1] = uint8_t(sums[1] / count);
            out[2] = uint8_t(sums[2] / count);
        }
    }
    return true;
}

bool ResampleNearest(const SECRaster& source, SECRaster& target, int width, int height,
                     const SECProgress& progress)
{
    const int bits = source.BitsPerPixel();
    if ((bits != 1 && bits != 4) || source.IsCompressed() || !target.Create(width, height, bits)) {
        return false;
    }
    // The source colour table is passed on as QRgb values, so the target keeps the same indices
    // and colours.
    QList<QRgb> colours;
    for (const SECRgbQuad& entry : source.ColorTable()) {
        colours.append(qRgb(entry.red, entry.green, entry.blue));
    }
    target.SetPaletteFromGdi(colours);
    const int step = ProgressStep(height);
    for (int i = 0; i < height; ++i) {
        ReportRow(progress, i, height, step);
        // The product is taken in 64 bits so i times the source height cannot overflow an int; the
        // division truncates, so i = height - 1 still maps below source.Height().
        const int y = int(int64_t(i) * source.Height() / height);
        for (int j = 0; j < width; ++j) {
            target.SetPixel(j, i, source.GetPixel(int(int64_t(j) * source.Width() / width), y));
        }
    }
    return true;
}
