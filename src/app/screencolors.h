#pragma once

#include <QList>
#include <QtGlobal>

// Bits per pixel of the screen.
int GetScreenColorDepth();
// The 215 colours of the shared drawing palette (the 6x6x6 cube without white), for screens of 8 bits
// or fewer, as 0xAARRGGBB values (QRgb); empty when its resource is missing.
const QList<quint32>& GetSharedPalette();
