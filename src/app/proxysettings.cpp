/*
 * Reads the proxy server, port and on/off flag from the settings store.
 */
#include "proxysettings.h"

#include "settingsstore.h"
#include "wiretext.h"

bool ReadProxySettings(QString& server, int& port)
{
    server = Settings().Read(settings::ProxyServer);
    port = ParseDecimal(Settings().Read(settings::ProxyPort));
    return Settings().Read(settings::ProxyUse) != 0;
}
