/*
 * Turns the command line into ServiceOptions and supplies the usage text. The options are declared
 * in three tables: text, number with its range, and flag. Each table entry points at or stores
 * into one field of a single ServiceOptions. The same tables both register the options with a
 * QCommandLineParser and copy the parsed values out. Checks run in a fixed order: parser errors,
 * stray arguments, flags, then values, faults and the update package.
 */
#include "serviceoptions.h"

#include <functional>
#include <limits>
#include <utility>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// False when the text is not a whole number or lies outside the inclusive range; value is left
// untouched then.
bool ReadNumber(const QString& text, qint64 minimum, qint64 maximum, qint64* value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum) {
        return false;
    }
    *value = number;
    return true;
}

} // namespace

QString ServiceUsage()
{
    return uR"(Usage: velmora-service [options]

A local stand-in for the Velmora Community service: it answers every command of the Albrevo
Assistant client, keeps albums and photos in a data folder, and serves pictures, web pages and
update packages.

  --host ADDRESS            address to listen on (default 127.0.0.1)
  --port N                  port to listen on; 0 picks a free one (default 8080)
  --print-port              print the port on the first line of standard output once listening
  --verbose                 log every request and its status to standard error
  --data DIR                data folder: database and pictures (default ./velmora-data)
  --seed-demo               create the demo members, albums and photos (once per data folder)
  --free-photo-limit N      photos one album of a free member may hold (default 10)
  --premium-photo-limit N   photos one album of a premium member may hold (default 1000)
  --max-upload-bytes N      largest photo upload accepted (default 31457280, 30 MiB)
  --update-text TEXT        offer an update at login with this question (needs --update-package)
  --update-package FILE     the update package served at the offered address
  --update-required         the offered update is required
  --update-below-build N    offer the update only to clients whose build is below N
  --no-full-urls            answer photos with an empty URL_FULL (clients use URL_PHOTO)
  --login-message TEXT      a notice shown after login
  --login-message-url URL   the notice's link target
  --login-message-link TEXT the notice's link text
  --fault FIELDS            arm a fault from the start, e.g. "fault=drop&match=login&count=2"
  --help                    show this text
  --version                 print the version
)"_s;
}

std::optional<ServiceOptions> ParseServiceOptions(const QStringList& arguments, QString* error)
{
    // Starts from the struct's defaults; only options that are given replace them.
    ServiceOptions options;
    // Options with a text value, and where each value goes.
    const QList<std::pair<QString, QString*>> texts = {
        {u"host"_s, &options.host},
        {u"data"_s, &options.dataFolder},
        {u"update-text"_s, &options.updateText},
        {u"update-package"_s, &options.updatePackage},
        {u"login-message"_s, &options.loginMessage},
        {u"login-message-url"_s, &options.loginMessageUrl},
        {u"login-message-link"_s, &options.loginMessageLink},
    };
    // Options with a number value, its range, and where it goes.
    struct NumberOption {
        QString name;
        qint64 minimum;
        qint64 maximum;
        std::function<void(qint64)> store;
    };
    // Each store lambda captures options by reference, so it writes into the value being built.
    const QList<NumberOption> numbers = {
        {u"port"_s, 0, 65535, [&](qint64 v) { options.port = int(v); }},
        {u"free-photo-limit"_s, 1, 1000000, [&](qint64 v) { options.freePhotoLimit = int(v); }},
        {u"premium-photo-limit"_s, 1, 1000000, [&](qint64 v) { options.premiumPhotoLimit = int(v); }},
        {u"max-upload-bytes"_s, 1024, 1024LL * 1024 * 1024, [&](qint64 v) { options.maxUploadBytes = v; }},
        {u"update-below-build"_s, 0, std::numeric_limits<int>::max(),
         [&](qint64 v) { options.updateBelowBuild = int(v); }},
    };
    // Options that stand alone.
    const QList<std::pair<QString, bool*>> flags = {
        {u"seed-demo"_s, &options.seedDemo},      {u"print-port"_s, &options.printPort},
        {u"verbose"_s, &options.verbose},         {u"update-required"_s, &options.updateRequired},
        {u"no-full-urls"_s, &options.noFullUrls}, {u"help"_s, &options.help},
        {u"version"_s, &options.version},
    };

    QCommandLineParser parser;
    for (const auto& [name, target] : texts) {
        // No description is given, because the usage text is written by hand in ServiceUsage.
        parser.addOption(QCommandLineOption(name, QString(), u"TEXT"_s));
    }
    for (const NumberOption& number : numbers) {
        parser.addOption(QCommandLineOption(number.name, QString(), u"N"_s));
    }
    for (const auto& [name, target] : flags) {
        parser.addOption(QCommandLineOption(name));
    }
    parser.addOption(QCommandLineOption(u"fault"_s, QString(), u"FIELDS"_s));
    // Fails on an unknown option or an option missing its value, with the parser's own message.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Any argument that is not an option is refused, and only the first one is named.
    if (!parser.positionalArguments().isEmpty()) {
        *error = u"unexpected argument %1"_s.arg(parser.positionalArguments().constFirst());
        return std::nullopt;
    }
    for (const auto& [name, target] : flags) {
        *target = parser.isSet(name);
    }
    // Flags are read first so that help or version returns before any value is checked: "--help
    // --port x" gives options, not an error.
    if (options.help || options.version) {
        return options;
    }
    for (const auto& [name, target] : texts) {
        if (parser.isSet(name)) {
            *target = parser.value(name);
        }
    }
    for (const NumberOption& number : numbers) {
        if (!parser.isSet(number.name)) {
            continue;
        }
        qint64 value = 0;
        // For "--port 70000" the error reads "--port needs a number from 0 to 65535".
        if (!ReadNumber(parser.value(number.name), number.minimum, number.maximum, &value)) {
            *error = u"--%1 needs a number from %2 to %3"_s.arg(number.name)
                         .arg(number.minimum)
                         .arg(number.maximum);
            return std::nullopt;
        }
        number.store(value);
    }
    // The fault option may be repeated. Each value is parsed in order, with error passed on to
    // ParseFaultPlan, and the first one that fails ends parsing.
    for (const QString& fields : parser.values(u"fault"_s)) {
        const std::optional<FaultPlan> fault = ParseFaultPlan(fields.toUtf8(), error);
        if (!fault) {
            return std::nullopt;
        }
        options.faults.append(*fault);
    }
    if (!options.updatePackage.isEmpty()) {
        // The path is made absolute against the working folder at parse time, so a later change of
        // folder does not affect it.
        options.updatePackage = QFileInfo(options.updatePackage).absoluteFilePath();
    }
    // An explicit empty "--data" value lands here; the default is never empty.
    if (options.dataFolder.isEmpty()) {
        *error = u"--data needs a folder"_s;
        return std::nullopt;
    }
    // Every login would offer a download that is not there.
    if (!options.updateText.isEmpty()) {
        QFile package(options.updatePackage);
        // The package is checked only when update text is set; a package given alone is accepted
        // without being opened.
        if (options.updatePackage.isEmpty()) {
            *error = u"--update-text needs --update-package with the package to offer"_s;
            return std::nullopt;
        }
        // The package must be a regular file that opens for reading; the file closes when package
        // goes out of scope.
        if (!QFileInfo(package).isFile() || !package.open(QIODevice::ReadOnly)) {
            *error = u"--update-package: cannot read the file %1"_s.arg(options.updatePackage);
            return std::nullopt;
        }
    }
    return options;
}
