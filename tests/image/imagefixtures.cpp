/*
 * Builds the inputs the image tests feed the program and the data they compare against. These are
 * BMP files written byte by byte from BmpFields, JPEG files encoded with libjpeg from JpegFields,
 * and 24-bit SECRaster pictures filled from a function. Helpers for files, external tools and PPM
 * round this out. Two row orders meet here: SECRaster and the BMP pixel area keep row 0 at the
 * bottom, while JPEG, PPM and JpegFields::pixel count rows from the top. ParsePpm and ToPpm flip
 * rows, so their results compare directly with Pixels.
 */
#include "imagefixtures.h"

#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "support/testenvironment.h"

namespace {

// Writes the low 16 bits least significant byte first, as BMP headers need; higher bits are
// dropped.
void Put16(QByteArray& out, uint32_t value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The low half goes first, so 0x12345678 is written as 78 56 34 12.
void Put32(QByteArray& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

QByteArray MakeBmp(const BmpFields& fields)
{
    // A header size of 12 selects the core layout: 16-bit width, height, planes and bits, and
    // 3-byte table entries. Any other size writes the info layout.
    const bool core = fields.headerSize == 12;
    QByteArray header;
    Put32(header, fields.headerSize);
    if (core) {
        Put16(header, uint32_t(fields.width));
        // In the core layout, width and height are cut to their low 16 bits.
        Put16(header, uint32_t(fields.height));
        Put16(header, 1);
        Put16(header, fields.bits);
    } else {
        Put32(header, uint32_t(fields.width));
        Put32(header, uint32_t(fields.height));
        Put16(header, 1);
        Put16(header, fields.bits);
        Put32(header, fields.compression);
        // The image-size field is the byte count of the pixels as given, whether or not it fits
        // the dimensions.
        Put32(header, uint32_t(fields.pixels.size()));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, fields.clrUsed);
        Put32(header, 0);
        QByteArray masks;
        if (fields.masks) {
            for (uint32_t mask : *fields.masks) {
                Put32(masks, mask);
            }
        }
        // With a header longer than 40 bytes, the masks go inside it and zeros pad it to
        // headerSize. For example, headerSize 108 with masks makes 40 + 12 bytes plus 56 zeros.
        // Otherwise the masks simply follow the 40-byte header.
        if (fields.headerSize > 40) {
            header.append(masks);
            header.append(QByteArray(qsizetype(fields.headerSize) - header.size(), '\0'));
        } else {
            header.append(masks);
        }
    }
    QByteArray table;
    for (const SECRgbQuad& entry : fields.table) {
        table.append(char(entry.blue));
        table.append(char(entry.green));
        table.append(char(entry.red));
        if (!core) {
            table.append('\0');
        }
    }
    // By default the pixel offset is the 14-byte file header plus the info header plus the table;
    // a test can set offBits to point anywhere.
    const uint32_t offBits = fields.offBits.value_or(uint32_t(14 + header.size() + table.size()));
    QByteArray file("BM");
    Put32(file, uint32_t(14 + header.size() + table.size() + fields.pixels.size()));
    Put32(file, 0);
    Put32(file, offBits);
    file.append(header);
    file.append(table);
    file.append(fields.pixels);
    return file;
}

// Padding is (4 - size % 4) % 4 zeros, so a 5-byte row gets 3 and an 8-byte row gets none.
QByteArray AlignedRows(const std::vector<QByteArray>& rows)
{
    QByteArray out;
    for (const QByteArray& row : rows) {
        out.append(row);
        out.append(QByteArray((4 - row.size() % 4) % 4, '\0'));
    }
    return out;
}

// Encodes into a buffer that jpeg_mem_dest allocates. The bytes are copied into a QByteArray
// before the compressor is destroyed and the buffer freed.
QByteArray MakeJpeg(const JpegFields& fields)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(fields.width);
    info.image_height = JDIMENSION(fields.height);
    info.input_components = fields.components;
    // One component is grey, four is CMYK, and any other count is RGB.
    info.in_color_space = fields.components == 1   ? JCS_GRAYSCALE
                          : fields.components == 4 ? JCS_CMYK
                                                   : JCS_RGB;
    // jpeg_set_defaults derives the file's colour space from in_color_space, so it must come after
    // that is set.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, fields.quality, TRUE);
    if (fields.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // One row buffer is reused for every scanline.
    std::vector<JSAMPLE> row(size_t(fields.width) * size_t(fields.components));
    for (int y = 0; y < fields.height; ++y) {
        for (int x = 0; x < fields.width; ++x) {
            const std::array<uint8_t, 4> colour = fields.pixel(x, y);
            for (int c = 0; c < fields.components; ++c) {
                // CMYK files carry their inks inverted, as an Adobe marker announces.
                const uint8_t value = colour[size_t(c)];
                row[size_t(x) * size_t(fields.components) + size_t(c)] =
                    fields.components == 4 ? JSAMPLE(255 - value) : JSAMPLE(value);
            }
        }
        JSAMPROW pointer = row.data();
        // Scanlines are written from y = 0 down, so y counts from the top as JpegFields::pixel
        // states.
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// On failure, ASSERT_TRUE returns only from this helper, and the caller carries on. Each pixel
// takes three bytes in blue, green, red order, and any row padding is left untouched.
void Fill24(SECRaster& image, int width, int height, const PixelFunction& pixel)
{
    ASSERT_TRUE(image.Create(width, height, 24));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            const SECRgbQuad colour = pixel(x, y);
            row[x * 3] = colour.blue;
            row[x * 3 + 1] = colour.green;
            row[x * 3 + 2] = colour.red;
        }
    }
}

// ColorAt gives palette pictures as colours, so pictures of different depths can be compared.
std::vector<SECRgbQuad> Pixels(const SECRaster& image)
{
    std::vector<SECRgbQuad> pixels;
    pixels.reserve(size_t(image.Width()) * size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pixels.push_back(image.ColorAt(x, y));
        }
    }
    return pixels;
}

// Blue carries x and green the stored row, so each position below 256 gets its own colour; for
// example, Tag(2,1) is {2,1,200,0}.
SECRgbQuad Tag(int x, int row)
{
    return {uint8_t(x), uint8_t(row), 200, 0};
}

// The path comes back even when opening fails; EXPECT_TRUE records the failure and the test goes
// on.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool HaveTool(const QString& program)
{
    return ToolAvailable(program);
}

// Waits up to 30 s for the tool to start and 120 s for it to finish. A failure to start, a crash
// or a non-zero exit all give empty output, and standard error is never returned.
QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput();
}

bool ParsePpm(const QByteArray& ppm, int& width, int& height, std::vector<SECRgbQuad>& pixels)
{
    // "P6", width, height and the maximum value, separated by white space, then one byte of it.
    qsizetype at = 0;
    // Reads the four header fields, skipping "#" comments between them, and accepts only a maximum
    // of 255.
    QList<QByteArray> fields;
    while (fields.size() < 4 && at < ppm.size()) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) {
            ++at;
        }
        if (at < ppm.size() && ppm[at] == '#') {
            while (at < ppm.size() && ppm[at] != '\n') {
                ++at;
            }
            continue;
        }
        const qsizetype start = at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) {
            ++at;
        }
        fields.append(ppm.mid(start, at - start));
    }
    if (fields.size() != 4 || (fields[0] != "P6" && fields[0] != "P5") || fields[3] != "255") {
        return false;
    }
    const int channels = fields[0] == "P6" ? 3 : 1;
    width = fields[1].toInt();
    height = fields[2].toInt();
    // Skips the single white-space byte that ends the header.
    ++at;
    // The body must hold at least width * height * channels bytes; extra bytes are ignored.
    if (width <= 0 || height <= 0 || ppm.size() - at < qsizetype(width) * height * channels) {
        return false;
    }
    pixels.assign(size_t(width) * size_t(height), {});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(ppm.constData() + at +
                                                             (qsizetype(y) * width + x) * channels);
            // File row y becomes stored row height - 1 - y. The red, green, blue bytes are
            // reordered into the blue-first quad, and a grey byte fills all three channels.
            pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)] =
                channels == 3 ? SECRgbQuad{p[2], p[1], p[0], 0} : SECRgbQuad{p[0], p[0], p[0], 0};
        }
    }
    return true;
}

// Writes stored rows from the last down, so the top row comes first as PPM expects. Colours come
// through ColorAt, in red, green, blue order.
QByteArray ToPpm(const SECRaster& image)
{
    QByteArray ppm =
        "P6\n" + QByteArray::number(image.Width()) + ' ' + QByteArray::number(image.Height()) + "\n255\n";
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const SECRgbQuad colour = image.ColorAt(x, y);
            ppm.append(char(colour.red));
            ppm.append(char(colour.green));
            ppm.append(char(colour.blue));
        }
    }
    return ppm;
}
