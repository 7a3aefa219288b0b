#include "serviceoptions.h"

#include <limits>
#include <type_traits>

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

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
)"_s;
}

std::optional<ServiceOptions> ParseServiceOptions(const QStringList& arguments, QString* error)
{
    ServiceOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        auto value = [&]() -> std::optional<QString> {
            if (!hasValue) {
                *error = u"%1 needs a value"_s.arg(name);
                return std::nullopt;
            }
            return arguments[++i];
        };
        auto number = [&](qint64 minimum, qint64 maximum, auto* target) -> bool {
            const std::optional<QString> digits = value();
            qint64 read = 0;
            if (!digits || !ReadNumber(*digits, minimum, maximum, &read)) {
                if (digits) {
                    *error = u"%1 needs a number from %2 to %3"_s.arg(name).arg(minimum).arg(maximum);
                }
                return false;
            }
            *target = static_cast<std::remove_pointer_t<decltype(target)>>(read);
            return true;
        };
        auto text = [&](QString* target) {
            const std::optional<QString> read = value();
            if (read) {
                *target = *read;
            }
            return read.has_value();
        };
        bool ok = true;
        if (name == u"--host"_s) {
            ok = text(&options.host);
        } else if (name == u"--port"_s) {
            ok = number(0, 65535, &options.port);
        } else if (name == u"--data"_s) {
            ok = text(&options.dataFolder);
        } else if (name == u"--seed-demo"_s) {
            options.seedDemo = true;
        } else if (name == u"--print-port"_s) {
            options.printPort = true;
        } else if (name == u"--verbose"_s) {
            options.verbose = true;
        } else if (name == u"--free-photo-limit"_s) {
            ok = number(1, 1000000, &options.freePhotoLimit);
        } else if (name == u"--premium-photo-limit"_s) {
            ok = number(1, 1000000, &options.premiumPhotoLimit);
        } else if (name == u"--max-upload-bytes"_s) {
            ok = number(1024, 1024LL * 1024 * 1024, &options.maxUploadBytes);
        } else if (name == u"--update-text"_s) {
            ok = text(&options.updateText);
        } else if (name == u"--update-package"_s) {
            ok = text(&options.updatePackage);
            options.updatePackage = QFileInfo(options.updatePackage).absoluteFilePath();
        } else if (name == u"--update-required"_s) {
            options.updateRequired = true;
        } else if (name == u"--update-below-build"_s) {
            ok = number(0, std::numeric_limits<int>::max(), &options.updateBelowBuild);
        } else if (name == u"--no-full-urls"_s) {
            options.noFullUrls = true;
        } else if (name == u"--login-message"_s) {
            ok = text(&options.loginMessage);
        } else if (name == u"--login-message-url"_s) {
            ok = text(&options.loginMessageUrl);
        } else if (name == u"--login-message-link"_s) {
            ok = text(&options.loginMessageLink);
        } else if (name == u"--fault"_s) {
            QString fields;
            std::optional<FaultPlan> fault;
            if (text(&fields)) {
                fault = ParseFaultPlan(fields.toUtf8(), error);
            }
            ok = fault.has_value();
            if (fault) {
                options.faults.append(*fault);
            }
        } else {
            *error = u"unknown option %1"_s.arg(name);
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (options.dataFolder.isEmpty()) {
        *error = u"--data needs a folder"_s;
        return std::nullopt;
    }
    // Every login would offer a download that is not there.
    if (!options.updateText.isEmpty()) {
        QFile package(options.updatePackage);
        if (options.updatePackage.isEmpty()) {
            *error = u"--update-text needs --update-package with the package to offer"_s;
            return std::nullopt;
        }
        if (!QFileInfo(package).isFile() || !package.open(QIODevice::ReadOnly)) {
            *error = u"--update-package: cannot read the file %1"_s.arg(options.updatePackage);
            return std::nullopt;
        }
    }
    return options;
}
