#pragma once

#include <QString>

// The member's private temporary-files folder, with a trailing "/". It is created owner-only, and a
// folder of that name that is a symbolic link or belongs to somebody else is never used.
QString GetTempFolder();
// A fresh unique file name with the prefix "afx" in GetTempFolder() + "VelmoraAfx/". The file itself
// does not exist when the name is returned.
QString MakeTempFileName();
// A new empty file "afxXXXXXX.jpg" in the same folder, created at once so that nobody else can take
// the name, readable and writable by the member only. Empty when none could be created.
QString MakeTempJpegFileName();
