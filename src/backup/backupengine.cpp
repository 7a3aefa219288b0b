#include "backupengine.h"

#include <algorithm>

#include <QDir>
#include <QEventLoop>

#include "app/browser.h"
#include "app/proxysettings.h"
#include "app/textformat.h"
#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "backupfiles.h"
#include "backupobserver.h"
#include "community/community.h"
#include "net/asynchttpconnection.h"
#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

constexpr const char16_t* kReportNotCreated =
    u"The backup report %s could not be created.\nYour photos will still be copied, but without a report.";
constexpr const char16_t* kReportIncomplete = u"The backup report %s could not be written completely.";

QString Number(qint64 value)
{
    return QString::number(value);
}

} // namespace

CBackupEngine::CBackupEngine(CCommunity& session, CBackupObserver& observer, QObject* parent)
    : QObject(parent), m_session(session), m_observer(observer)
{
}

CBackupEngine::~CBackupEngine() = default;

QString CBackupEngine::IdleHeadline()
{
    return FormatText(LoadString(ids::BackupHeadline), {QString(), QString()});
}

QString CBackupEngine::OfferedFolder() const
{
    const QString user = m_session.UserName();
    return Settings().ReadString(settings::BackupOfferSection(user),
                                 QString::fromUtf16(settings::BackupOfferValue), ProposedBackupFolder(user));
}

QString CBackupEngine::FolderToOffer() const
{
    const QString folder = OfferedFolder();
    // Usually it exists already; a folder that cannot be made shows up in the chooser.
    QDir().mkpath(folder);
    return folder;
}

bool CBackupEngine::Start(const QString& chosenFolder, bool chooserCancelled)
{
    const QString user = m_session.UserName();
    const QString chosen = chosenFolder.isEmpty() ? QString() : WithTrailingSlash(chosenFolder);
    Settings().WriteString(settings::BackupChoiceSection(user),
                           QString::fromUtf16(settings::BackupChoiceValue), chosen);
    // A chooser that gives no folder chose nothing: an empty folder would turn into the root, "/".
    const bool cancelled = chooserCancelled || chosen.isEmpty();
    // The proposed folder goes again (only when empty, so nothing of an earlier backup goes) when the
    // chooser was cancelled, or when it was offered another folder and the member did not choose the
    // proposed one after all. A folder the member chose is never taken away from under the backup.
    const QString proposed = ProposedBackupFolder(user);
    if (cancelled || (!SameBackupFolder(OfferedFolder(), proposed) && !SameBackupFolder(chosen, proposed))) {
        QDir().rmdir(proposed);
    }
    if (cancelled) {
        m_stop = true;
        return false;
    }
    Run(chosen);
    return true;
}

void CBackupEngine::Run(const QString& folder)
{
    m_skipped.clear();
    m_unlistedAlbums.clear();
    m_reportWritten = false;
    const QString target = WithTrailingSlash(folder);
    QDir().mkpath(target);
    m_reportPath = target + QString::fromUtf16(CBackupReport::kFileName);
    const bool reportCreated = m_report.Open(m_reportPath);
    if (!reportCreated) {
        UserInteraction().ShowMessage(FormatText(QString::fromUtf16(kReportNotCreated), {m_reportPath}),
                                      CUserInteraction::Icon::Exclamation);
    }
    m_report.WriteHead(QDate::currentDate());
    if (!m_session.IsPremium()) {
        m_report.WriteFreeMemberNotice(WebSiteUrl());
    }

    BackUpAllAlbums(target);

    const QString finished = LoadString(ids::Finished);
    m_observer.OnPhotoLine(finished);
    m_observer.OnTransferLine(finished);
    m_observer.OnFinished();

    m_reportWritten = m_report.Close();
    if (reportCreated && !m_reportWritten) {
        UserInteraction().ShowMessage(FormatText(QString::fromUtf16(kReportIncomplete), {m_reportPath}),
                                      CUserInteraction::Icon::Exclamation);
    }
    if (m_reportWritten && m_openReport) {
        OpenLocalFileInBrowser(m_reportPath);
    }
}

void CBackupEngine::BackUpAllAlbums(const QString& folder)
{
    // The member's list stays in album ID order afterwards; the backup works on a copy, so nothing
    // that refills the list meanwhile can pull an album from under it.
    m_session.GetAlbumList(m_session.UserName());
    m_session.SortOwnAlbumsById();
    CAlbumList albums = m_session.GetAlbumList(m_session.UserName());
    if (m_onlyAlbum > 0) {
        albums.removeIf([this](const CAlbum& album) { return album.albumId != m_onlyAlbum; });
    }
    const qsizetype count = albums.size();
    for (qsizetype i = 0; i < count && !m_stop; ++i) {
        const CAlbum album = albums[i];
        m_report.BeginAlbum();
        const QString albumLine =
            FormatText(LoadString(ids::ProcessingAlbum), {Number(i + 1), Number(count)});
        m_observer.OnHeadline(FormatText(LoadString(ids::BackupHeadline), {albumLine, album.title.left(50)}));
        BackUpAlbum(album, folder);
        m_report.EndAlbum();
    }
}

void CBackupEngine::BackUpAlbum(const CAlbum& album, const QString& folder)
{
    const QString albumFolder = AlbumBackupFolder(folder, album.albumId);
    // A folder that exists already is used as it is.
    QDir().mkdir(albumFolder);
    m_report.WriteAlbumRows(album, albumFolder);

    // A list that cannot be fetched has been reported by the fetch; the album keeps its head rows only.
    const CPhotoList* list = m_session.GetPhotoList(album.albumId, true);
    if (list == nullptr) {
        m_unlistedAlbums.append(album.albumId);
        return;
    }
    if (list->isEmpty()) {
        return;
    }
    const CPhotoList photos = *list;
    const int count = int(photos.size());
    m_observer.OnPhotoBar(0, count);
    for (int k = 0; k < count && !m_stop; ++k) {
        const CPhoto photo = photos[k];
        m_observer.OnPhotoLine(
            FormatText(LoadString(ids::CopyingPhoto), {Number(k + 1), Number(count), photo.title.left(30)}));
        const QString path = PhotoBackupPath(albumFolder, photo.photoId);
        FetchPhotoFile(photo, path);
        // The row is written also for a photo that could not be copied: the report lists the album whole.
        m_report.WritePhotoRow(photo, path);
        m_observer.OnPhotoBar(k + 1, count);
    }
}

bool CBackupEngine::FetchPhotoFile(const CPhoto& photo, const QString& path)
{
    if (BackupPathTaken(path)) {
        return true;
    }
    const QString url = photo.fullUrl.isEmpty() ? photo.photoUrl : photo.fullUrl;
    QByteArray body;
    if (Transfer(url, u"Fetching "_s + photo.title, body) && WritePhotoFile(path, body)) {
        return true;
    }
    m_skipped.append({photo.albumId, photo.photoId, photo.title, path});
    if (m_stop) {
        return false;
    }
    if (!m_askOnFailure) {
        return true;
    }
    if (UserInteraction().AskYesNo(FormatText(LoadString(ids::PhotoNotRetrieved), {path}),
                                   CUserInteraction::Icon::Exclamation, CUserInteraction::Answer::Yes)) {
        return true;
    }
    m_stop = true;
    return false;
}

bool CBackupEngine::Transfer(const QString& url, const QString& label, QByteArray& body)
{
    // Without a url there is nothing to ask for; a connection must not fall back on another address.
    if (url.isEmpty()) {
        return false;
    }
    // A fresh connection per photo: no host, path or report of the previous photo can leak into it.
    m_connection = std::make_unique<CAsyncHttpConnection>();
    m_connection->Prepare(CHttpConnection::kGet, url, label, kCacheDays, this, -1);
    QString proxyHost;
    int proxyPort = 0;
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    m_observer.OnTransferRunning(true);
    if (m_connection->Request(useProxy, proxyHost, proxyPort, false, false)) {
        // The backup's own loop: the socket events drive the transfer, windows keep painting, and the
        // Cancel button (AbortTransfer) or Stop can end it.
        QEventLoop loop;
        while (!m_connection->Done()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    m_observer.OnTransferRunning(false);
    // The connection's last report is still on its way; show the end now, it dies with the connection.
    ShowTransfer(*m_connection);

    const bool picture = IsPictureAnswer(*m_connection);
    if (picture) {
        body = m_connection->ResponseBody();
    } else if (m_connection->Success()) {
        // An error page is no picture: it must not answer this url from the cache either.
        NetCache().Forget(m_connection->Host() + m_connection->Path());
    }
    m_connection.reset();
    return picture;
}

void CBackupEngine::ShowTransfer(const CHttpConnection& connection)
{
    int percent = 0;
    if (connection.ContentLength() > 0) {
        percent =
            int(std::clamp<qint64>(connection.Transferred() * 100 / connection.ContentLength(), 0, 100));
    }
    m_observer.OnTransferBar(percent);
    m_observer.OnTransferLine(connection.StatusText());
}

void CBackupEngine::OnHttpProgress(CHttpConnection* connection)
{
    if (!m_connection || connection != m_connection.get() || connection->Cancelled()) {
        return;
    }
    ShowTransfer(*connection);
}

void CBackupEngine::AbortTransfer()
{
    if (m_connection && m_connection->Running()) {
        m_connection->Abort();
    }
}

void CBackupEngine::Stop()
{
    m_stop = true;
    AbortTransfer();
}

bool CBackupEngine::TransferRunning() const
{
    return m_connection && m_connection->Running();
}
