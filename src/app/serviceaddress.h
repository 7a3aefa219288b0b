#pragma once

#include <utility>

#include <QString>

// The community service this client talks to. Both come from the settings store unless the command
// line of this run names others ("-service=HOST[:PORT]", "-web=URL"), as the demo and the end-to-end
// tests do.

// The service host for both client endpoints; it may carry ":port".
QString ServiceHost();
// The web site: scheme and host of the service's web pages, without a trailing "/".
QString WebSiteUrl();

// Takes "-service=" and "-web=" from a command-line text for the rest of this run.
void ReadServiceOverrides(const QString& commandLine);
// Sets or clears (empty texts) the overrides.
void SetServiceOverrides(const QString& host, const QString& web);
// The overrides in force: host and web site, empty where none.
std::pair<QString, QString> ServiceOverrides();
