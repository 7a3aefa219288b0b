/*
 * Tests DecodeRunLength on RLE8 and RLE4 data decoded into a 5 x 3 picture at 24 bits, with
 * 16-byte rows set between guard bytes. Colours come from Table, so each case's expected array
 * names a table index per pixel, and -1 means the pixel stays zero. The cases push the position
 * far past the picture, with millions of moves or over-long runs, and check that no guard byte or
 * row padding changes. They also check that decoding resumes at the right row and column after
 * end-of-line and move codes.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "image/runlength.h"

namespace {

// A 5 x 3 picture (rows of 16 bytes once aligned) between guard bytes that no decoding may touch.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
// 5 pixels of 3 bytes make 15, which rounds up to 16 when aligned to four bytes.
constexpr size_t kRowLength = 16;
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

std::array<SECRgbQuad, 256> Table()
{
    // Entry i is {i, i+1, i+2}, so every index gives a distinct colour and even index 0 differs
    // from the zero background.
    std::array<SECRgbQuad, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 0};
    }
    return table;
}

// The record `times` over, built by doubling so that millions of records take a few copies.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& record, size_t times)
{
    // Copies the record once, then repeatedly doubles the filled prefix (4, 8, 16 bytes ...); the
    // final copy takes only what is left, min(done, size - done).
    std::vector<uint8_t> out(record.size() * times);
    std::copy(record.begin(), record.end(), out.begin());
    for (size_t done = record.size(); done < out.size(); done *= 2) {
        std::copy_n(out.begin(), std::min(done, out.size() - done), out.begin() + std::ptrdiff_t(done));
    }
    return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Enough moves of 255 to the right to carry a position past the largest int.
constexpr size_t kManyMoves = 8'500'000;

TEST(RunLengthDecoding, EndlessMovesAndRunsStayInsideThePicture)
{
    struct Case {
        const char* what;
        bool fourBit;
        std::vector<uint8_t> data;
        // Table index per pixel, storage order; -1 for a pixel the data does not reach.
        std::array<int, kWidth * kHeight> expected;
    };
    // The 0, 2, 255, 0 records each move 255 right: 8,500,000 x 255 = 2,167,500,000, past
    // 2,147,483,647; the run of 7 after them must write nothing, then end of line and a run of 3
    // fill row 1, columns 0 to 2. The literal record 0, 3, 1, 2, 3 carries one pad byte, and its
    // 100,000 repeats all stay on row 0 without wrapping; the final move of (2, 1) places the 8 at
    // row 2, column 2.
    const Case cases[] = {
        {"RLE8: millions of moves right, then a run on the same row and one on the next",
         false,
         Repeat({0, 2, 255, 0}, kManyMoves) + std::vector<uint8_t>{2, 7, 0, 0, 3, 9, 0, 1},
         {-1, -1, -1, -1, -1, 9, 9, 9, -1, -1, -1, -1, -1, -1, -1}},
        {"RLE4: the same",
         true,
         Repeat({0, 2, 255, 0}, kManyMoves) + std::vector<uint8_t>{2, 0x77, 0, 0, 3, 0x9A, 0, 1},
         {-1, -1, -1, -1, -1, 9, 10, 9, -1, -1, -1, -1, -1, -1, -1}},
        {"RLE8: a move up past the top ends the picture",
         false,
         {1, 4, 0, 2, 255, 255, 5, 6},
         {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"RLE8: literal and repeated runs past the right edge, row after row",
         false,
         Repeat({0, 3, 1, 2, 3, 0, 200, 5}, 100'000) + std::vector<uint8_t>{0, 0, 0, 2, 2, 1, 1, 8, 0, 1},
         {1, 2, 3, 5, 5, -1, -1, -1, -1, -1, -1, -1, 8, -1, -1}},
    };
    const std::array<SECRgbQuad, 256> table = Table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guard bytes on both sides, with the picture between them zeroed.
        std::vector<uint8_t> buffer(kGuard + kRowLength * kHeight + kGuard, kGuardByte);
        uint8_t* picture = buffer.data() + kGuard;
        std::fill_n(picture, kRowLength * kHeight, uint8_t(0));
        DecodeRunLength(c.data.data(), c.data.size(), c.fourBit, table, kWidth, kHeight, picture, kRowLength);

        for (size_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(buffer[i], kGuardByte) << "before the picture at " << i;
            ASSERT_EQ(buffer[kGuard + kRowLength * kHeight + i], kGuardByte) << "after the picture at " << i;
        }
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* row = picture + size_t(y) * kRowLength;
            for (int x = 0; x < kWidth; ++x) {
                const int index = c.expected[size_t(y * kWidth + x)];
                // A pixel the data never reaches must still hold the zero it was filled with.
                const SECRgbQuad colour = index < 0 ? SECRgbQuad{} : table[size_t(index)];
                EXPECT_EQ((SECRgbQuad{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0}), colour)
                    << "pixel " << x << ", row " << y;
            }
            // Byte 15 of each row is padding and must stay zero.
            for (size_t pad = kWidth * 3; pad < kRowLength; ++pad) {
                EXPECT_EQ(row[pad], 0) << "padding of row " << y;
            }
        }
    }
}

} // namespace
