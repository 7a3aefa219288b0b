// albrevo-cli backup: the backup engine without its dialog, for scripts and cron.
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "backup/backupengine.h"
#include "backup/backupfiles.h"
#include "backup/backupobserver.h"
#include "cliapp.h"
#include "clioutput.h"
#include "cliuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// The backup's progress as one line on the terminal, rewritten in place: the album, the photo and
// the transfer's percentage. Nothing is shown when the standard error stream is not a terminal.
class CTerminalBackupProgress : public CBackupObserver {
public:
    explicit CTerminalBackupProgress(bool shown) : m_shown(shown) {}
    ~CTerminalBackupProgress() override
    {
        if (m_drawn) {
            std::fputc('\n', stderr);
        }
    }

    void OnHeadline(const QString& text) override
    {
        // The headline's first line never changes; its second names the album.
        m_album = text.section(u'\n', -1).simplified();
        Draw();
    }
    void OnPhotoLine(const QString& text) override
    {
        m_photo = text;
        m_percent = -1;
        Draw();
    }
    void OnPhotoBar(int, int) override {}
    void OnTransferLine(const QString&) override {}
    void OnTransferBar(int percent) override
    {
        if (percent != m_percent) {
            m_percent = percent;
            Draw();
        }
    }
    void OnTransferRunning(bool) override {}
    void OnFinished() override {}

private:
    void Draw()
    {
        if (!m_shown) {
            return;
        }
        QString line = CQuietUserInteraction::TerminalSafe(m_album + u"  "_s + m_photo);
        if (m_percent >= 0) {
            line += u" %1%"_s.arg(m_percent);
        }
        std::fprintf(stderr, "\r\033[K%s", line.toLocal8Bit().constData());
        std::fflush(stderr);
        m_drawn = true;
    }

    bool m_shown;
    bool m_drawn = false;
    QString m_album;
    QString m_photo;
    int m_percent = -1;
};

} // namespace

int CCliApp::CmdBackup()
{
    if (m_positional.size() > 1) {
        return Usage(u"backup takes at most one folder"_s);
    }
    int onlyAlbum = 0;
    if (Has(u"album"_s) && (!Option(u"album"_s, onlyAlbum) || onlyAlbum < 1)) {
        return Usage(u"--album needs an album ID: %1"_s.arg(Option(u"album"_s)));
    }
    if (const int result = LogIn(); result != kOk) {
        return result;
    }
    const QString user = m_community.UserName();
    if (!m_community.getAllAlbums(user, true)) {
        return Outcome(false);
    }
    if (onlyAlbum > 0) {
        const CAlbumList& albums = m_community.GetAlbumList(user);
        if (std::none_of(albums.begin(), albums.end(),
                         [&](const CAlbum& a) { return a.albumId == onlyAlbum; })) {
            PrintError(u"album %1 is not one of %2's albums"_s.arg(onlyAlbum).arg(user));
            return kRefused;
        }
    }
    const QString folder =
        QFileInfo(m_positional.isEmpty() ? ProposedBackupFolder(user) : m_positional[0]).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        return Usage(u"cannot create the folder %1"_s.arg(folder));
    }

    CTerminalBackupProgress progress(::isatty(STDERR_FILENO) != 0);
    CBackupEngine engine(m_community, progress);
    engine.SetOnlyAlbum(onlyAlbum);
    engine.SetOpenReport(!Has(u"no-open"_s));
    // Nobody is there to answer: a photo that cannot be retrieved is skipped and listed at the end.
    engine.SetAskOnFailure(false);
    engine.Run(folder);

    for (const int albumId : engine.UnlistedAlbums()) {
        PrintError(u"the photos of album %1 could not be listed"_s.arg(albumId));
    }
    if (!engine.Skipped().isEmpty()) {
        CTableOutput table({u"ALBUM_ID"_s, u"PHOTO_ID"_s, u"TITLE"_s, u"PATH"_s}, m_json);
        for (const CBackupEngine::SkippedPhoto& photo : engine.Skipped()) {
            table.AddRow(
                {photo.albumId, photo.photoId, CQuietUserInteraction::TerminalSafe(photo.title), photo.path});
        }
        table.Print();
        PrintError(u"%1 photo(s) could not be retrieved; run the backup again to fetch them"_s.arg(
            engine.Skipped().size()));
    }
    if (m_seam.Unreachable()) {
        return kUnreachable;
    }
    // A backup without its report is incomplete as well; the message on stderr said why.
    const bool whole =
        engine.Skipped().isEmpty() && engine.UnlistedAlbums().isEmpty() && engine.ReportWritten();
    return whole ? kOk : kSkipped;
}
