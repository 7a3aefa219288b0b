/*
 * Helpers that put test input on disk and build JPEG variants. WriteTestFile creates the folder,
 * then writes the file; a failed open or a short write is reported through EXPECT, so the test is
 * marked failed but keeps running and still gets the path. WithExifOrientation builds a minimal
 * TIFF block holding the orientation in the requested byte order and splices it into a JPEG as an
 * APP1 segment.
 */
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

QString WriteTestFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian)
{
    auto u16 = [bigEndian](int v) {
        QByteArray b(2, 0);
        // The high byte goes first for "MM" (big-endian) and second for "II", so 0x0112 becomes 01
        // 12 or 12 01.
        b[bigEndian ? 0 : 1] = char((v >> 8) & 0xFF);
        b[bigEndian ? 1 : 0] = char(v & 0xFF);
        return b;
    };
    // A 32-bit value is written as two 16-bit halves, high half first only in big-endian.
    auto u32 = [&](int v) { return bigEndian ? u16(v >> 16) + u16(v) : u16(v) + u16(v >> 16); };
    // One directory with a camera-model entry before the orientation, as real files have.
    QByteArray tiff = bigEndian ? QByteArray("MM") : QByteArray("II");
    // 42 is the TIFF magic, 8 is the offset of the first directory (just past this 8-byte header),
    // and 2 is its entry count.
    tiff += u16(42) + u32(8) + u16(2);
    // An ASCII entry of count 4 fits in the four value bytes, so "Cam" and its terminating zero
    // are stored inline.
    tiff += u16(0x0110) + u16(2) + u32(4) + QByteArray("Cam", 4);
    // A single SHORT value fills only half of the 4-byte value field, so a zero short pads it.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);
    tiff += u32(0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The big-endian segment length counts its own two bytes plus the body but not the marker: 6 +
    // 8 + 2 + 12 + 12 + 4 = 44 body bytes gives 46.
    app1 += char(((body.size() + 2) >> 8) & 0xFF);
    app1 += char((body.size() + 2) & 0xFF);
    app1 += body;
    // The segment goes right after the two start-of-image bytes, ahead of every existing segment.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}
