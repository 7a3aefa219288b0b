/*
 * Reports the screen's colour depth through the platform layer. It also builds a fixed palette
 * once per process from a bundled resource of four-byte records, turning each record into an
 * opaque 0xAARRGGBB value.
 */
#include "screencolors.h"

#include <QFile>

#include "platform/platform.h"

using namespace Qt::StringLiterals;

int GetScreenColorDepth()
{
    return Platform().ScreenColorDepth();
}

const QList<quint32>& GetSharedPalette()
{
    // The lambda runs only on the first call. An open failure or a short resource is cached as
    // well, so the list stays empty for the rest of the run.
    static const QList<quint32> palette = [] {
        QList<quint32> colours;
        QFile resource(u":/palette.bin"_s);
        if (!resource.open(QIODevice::ReadOnly)) {
            return colours;
        }
        const QByteArray data = resource.readAll();
        constexpr int kEntries = 215;
        // A resource shorter than 215 × 4 = 860 bytes gives the empty list rather than a partial
        // palette. Bytes beyond 860 are ignored.
        if (data.size() < kEntries * 4) {
            return colours;
        }
        colours.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const auto* record = reinterpret_cast<const unsigned char*>(data.constData() + i * 4);
            // Bytes 0, 1 and 2 of each record become red, green and blue, and byte 3 is skipped.
            // For example, 0x0C 0x22 0x38 gives 0xFF0C2238.
            colours.append(0xFF000000u | (quint32(record[0]) << 16) | (quint32(record[1]) << 8) | record[2]);
        }
        return colours;
    }();
    return palette;
}
