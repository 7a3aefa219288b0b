#pragma once

#include <QString>

// Full path of the running program file.
QString GetProgramPath();
// That path up to and including its last "/".
QString GetProgramFolder();
// The member's desktop folder, with a trailing "/".
QString GetDesktopFolder();
// The text after the last "/", cut at its last "." (the whole name when it has no ".").
QString GetFileTitle(const QString& path);
