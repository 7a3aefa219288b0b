#pragma once

#include <QString>

// Opens a url or a file in the browser; a result above 32 means success.
int OpenUrlInBrowser(const QString& urlOrPath);
