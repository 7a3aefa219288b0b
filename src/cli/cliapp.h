#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/selfupdate.h"
#include "community/community.h"

class CCliUserInteraction;

// albrevo-cli: one command per run against the community service, for scripts, cron and tests.
// Exit codes: 0 success, 1 the service refused (its error text on stderr), 2 the service could not be
// reached, 3 a usage error, 4 an incomplete backup (photos skipped, or no whole report).
class CCliApp : private CUpdateOffer {
public:
    static constexpr int kOk = 0;
    static constexpr int kRefused = 1;
    static constexpr int kUnreachable = 2;
    static constexpr int kUsage = 3;
    static constexpr int kSkipped = 4;
    static constexpr int kUpdating = 5;

    // The arguments without the program name.
    // An update the service offers is installed through the updater only with "--install-update".
    CCliApp(const QStringList& arguments, CCliUserInteraction& seam, CSelfUpdate& updater);
    int Run();

    static QString HelpText();

private:
    void OfferUpdate(const QString& text, const QString& packageUrl, bool required) override;
    bool ParseArguments(QString& error);
    int Usage(const QString& error) const;
    // Gives the session the user name and password of the options, the environment or the settings:
    // kOk or kUsage.
    int TakeCredentials();
    // Takes the credentials and logs in: kOk, or the exit code to end with.
    int LogIn();
    // The exit code of an operation's result.
    int Outcome(bool succeeded) const;
    bool Has(const QString& option) const;
    QString Option(const QString& option) const;
    // An option's value as a number; false when it is not one.
    bool Option(const QString& option, int& value) const;
    // A positional argument as a number; false (with a usage message) when it is not one.
    bool NumberArgument(int index, const QString& name, int& value, QString& error) const;

    int CmdLogin();
    int CmdTopics();
    int CmdFavorites();
    int CmdAlbums();
    int CmdPhotos();
    int CmdCreateAlbum();
    int CmdUpdateAlbum();
    int CmdDeleteAlbum();
    int CmdAddPhoto();
    int CmdUpdatePhoto();
    int CmdMovePhoto();
    int CmdDeletePhoto();
    int CmdWebUrl();
    int CmdBackup();

    // The photo of an album, loading the album's photos: kOk, or the exit code to end with.
    int FindPhoto(int photoId, int albumId, CPhoto& photo);
    void PrintAlbums(const CAlbumList& albums) const;
    void PrintPhotos(const CPhotoList& photos) const;

    QStringList m_arguments;
    CCliUserInteraction& m_seam;
    CSelfUpdate& m_updater;
    // The login answer offered an update: this run started it, or did not although it is required.
    bool m_updateStarted = false;
    bool m_updateRequired = false;
    QString m_command;
    QStringList m_positional;
    QCommandLineParser m_parser;
    bool m_json = false;
    CCommunity m_community;
};
