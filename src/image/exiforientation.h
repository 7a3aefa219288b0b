#pragma once

#include <QByteArray>
#include <QString>

class SECRaster;

// Cameras and phones store most photos as the sensor saw them and note in the EXIF block how the
// picture must be turned to stand upright. These read that note and turn the pixels accordingly;
// nothing else of the EXIF block is kept (it may hold where the photo was taken).

// The orientation (1 to 8) that the EXIF block at the start of a JPEG file asks for; 1 when there is
// none or it cannot be read. Any bytes are safe: every offset is checked against the data.
int ReadExifOrientation(const QByteArray& jpegStart);
// The same for a file on disk (only its first segments are read).
int ReadExifOrientationFromPath(const QString& path);
// Turns and mirrors the picture so that it stands upright for an orientation of 2 to 8; other values
// leave it alone. Quarter turns keep the picture's exact size.
bool ApplyExifOrientation(SECRaster& image, int orientation);
