#pragma once

#include <QByteArray>
#include <QString>

// Writes a file with the bytes into a folder (created when missing) and returns its path; a file
// that cannot be written fails the test.
QString WriteTestFile(const QString& folder, const QString& name, const QByteArray& bytes);
