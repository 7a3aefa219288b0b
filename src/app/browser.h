#pragma once

#include <QString>

// Opens a web address (http or https) in the browser; a result above 32 means success. Anything else,
// a link from the service that names a local file, another scheme or an option of the opener among
// them, is refused with CPlatform::kNotAWebAddress.
int OpenUrlInBrowser(const QString& url);
// Opens one of the program's own files (the backup report) in the browser, by its absolute path.
int OpenLocalFileInBrowser(const QString& path);
