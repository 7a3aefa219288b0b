#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "faultinjector.h"

// What the command line sets.
struct ServiceOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;
    QString dataFolder = QStringLiteral("velmora-data");
    bool seedDemo = false;
    bool printPort = false;
    // Log every request and its status to standard error.
    bool verbose = false;

    // How many photos one album may hold.
    int freePhotoLimit = 10;
    int premiumPhotoLimit = 1000;
    // The largest photo upload accepted, in bytes.
    qint64 maxUploadBytes = 30 * 1024 * 1024;

    // The update offered at login, when updateText is not empty.
    QString updateText;
    QString updatePackage;
    bool updateRequired = false;
    // Offered only to clients whose build ("c") is below this number; 0 offers it to every client.
    int updateBelowBuild = 0;

    // Photo answers carry an empty URL_FULL, as from a service that keeps no picture at its uploaded
    // size: clients then fall back on URL_PHOTO.
    bool noFullUrls = false;

    // A notice shown after login, when not empty, with an optional link.
    QString loginMessage;
    QString loginMessageUrl;
    QString loginMessageLink;

    // Show the usage text or the version instead of serving.
    bool help = false;
    bool version = false;

    // Faults armed from the start.
    QList<FaultPlan> faults;
};

// Parses the command line (the first argument is the program's name); on a mistake returns no value
// and sets error to a text for the user.
std::optional<ServiceOptions> ParseServiceOptions(const QStringList& arguments, QString* error);

// The usage text printed for --help and after a mistake.
QString ServiceUsage();
