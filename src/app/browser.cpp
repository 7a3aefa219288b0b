#include "browser.h"

#include "platform/platform.h"

int OpenUrlInBrowser(const QString& urlOrPath)
{
    return Platform().OpenUrl(urlOrPath);
}
