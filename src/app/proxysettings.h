#pragma once

#include <QString>

// The proxy settings: returns whether a proxy is used; the port is 0 when not a number.
bool ReadProxySettings(QString& server, int& port);
