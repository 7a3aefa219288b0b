#include "runlength.h"

#include <algorithm>

void DecodeRunLength(const uint8_t* data, size_t size, bool fourBit, const std::array<SECRgbQuad, 256>& table,
                     int width, int height, uint8_t* out, size_t outRowLength)
{
    if (width <= 0 || height <= 0 || outRowLength < size_t(width) * 3) {
        return;
    }
    // The position stays within 0..width and 0..height: a stream of millions of moves or runs past
    // the edge leaves it at the edge instead of running it past the range of an int (and back into
    // the picture from below, or far outside it).
    int x = 0;
    int y = 0;
    size_t i = 0;
    auto put = [&](int index) {
        if (x < 0 || x >= width || y < 0 || y >= height) {
            return;
        }
        const SECRgbQuad& colour = table[size_t(index)];
        uint8_t* pixel = out + size_t(y) * outRowLength + size_t(x) * 3;
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
        ++x;
    };
    while (i + 1 < size && y < height) {
        const int count = data[i];
        const int code = data[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count && x < width; ++k) {
                put(fourBit ? ((k & 1) ? code & 0x0F : code >> 4) : code);
            }
            continue;
        }
        if (code == 0) { // end of row
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            break;
        } else if (code == 2) { // move right and up
            if (i + 1 >= size) {
                break;
            }
            x = std::min(width, x + data[i]);
            y = std::min(height, y + data[i + 1]);
            i += 2;
        } else { // a literal run of code pixels, padded to an even number of bytes
            const size_t bytes = fourBit ? size_t(code + 1) / 2 : size_t(code);
            const size_t available = std::min(bytes, size - i);
            for (int k = 0; k < code && x < width; ++k) {
                const size_t at = fourBit ? size_t(k) / 2 : size_t(k);
                if (at >= available) {
                    break;
                }
                put(fourBit ? ((k & 1) ? data[i + at] & 0x0F : data[i + at] >> 4) : data[i + at]);
            }
            i += bytes + (bytes & 1);
        }
    }
}
