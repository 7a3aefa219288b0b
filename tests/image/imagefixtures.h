#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "image/secdib.h"

// --- BMP files built field by field, so that a test can state every byte that matters.
struct BmpFields {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t headerSize = 40; // 12 gives the old core header with 3-byte colour entries
    uint32_t clrUsed = 0;
    std::vector<SECRgbQuad> table;                // written as given
    std::optional<std::array<uint32_t, 3>> masks; // after a 40-byte header, inside a longer one
    QByteArray pixels;                            // written as given
    std::optional<uint32_t> offBits;              // default: right after the table
};
QByteArray MakeBmp(const BmpFields& fields);

// Pixel rows for a BMP: each row padded to 4 bytes, rows given bottom row first.
QByteArray AlignedRows(const std::vector<QByteArray>& rows);

// --- JPEG files made with the codec.
struct JpegFields {
    int width = 8;
    int height = 8;
    int components = 3; // 1 grey, 3 colour, 4 CMYK (stored inverted, with the Adobe marker)
    bool progressive = false;
    int quality = 90;
    // The colour of a pixel in display coordinates (y from the top): red, green, blue (for grey only
    // red counts; for CMYK they are cyan, magenta, yellow and key is the fourth).
    std::function<std::array<uint8_t, 4>(int x, int y)> pixel;
};
QByteArray MakeJpeg(const JpegFields& fields);

// --- Pictures in memory.
using PixelFunction = std::function<SECRgbQuad(int x, int row)>;
// A 24-bit picture; the function gets storage coordinates (row 0 is the bottom row).
void Fill24(SECRaster& image, int width, int height, const PixelFunction& pixel);
// Every pixel of a picture in storage order, as 24-bit colours.
std::vector<SECRgbQuad> Pixels(const SECRaster& image);
// A distinct colour for every position, for following pixels through transforms.
SECRgbQuad Tag(int x, int row);

// --- Files and reference tools.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// Runs a program with its standard input; the output is empty when it could not run or failed.
QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {});
// Whether the tool is installed; under CI a missing one fails the test.
bool HaveTool(const QString& program);
// The pixels of a binary PPM ("P6", or a grey "P5") as 24-bit colours in storage order (bottom row first).
bool ParsePpm(const QByteArray& ppm, int& width, int& height, std::vector<SECRgbQuad>& pixels);
// A binary PPM of a 24-bit picture.
QByteArray ToPpm(const SECRaster& image);
