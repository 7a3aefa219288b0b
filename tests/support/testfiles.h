#pragma once

#include <QByteArray>
#include <QString>

// Writes a file with the bytes into a folder (created when missing) and returns its path; a file
// that cannot be written fails the test.
QString WriteTestFile(const QString& folder, const QString& name, const QByteArray& bytes);

// A copy of a JPEG file with an EXIF block right after its start marker that notes this orientation
// (1 to 8) in the byte order asked for, as cameras and phones write it.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian = false);
