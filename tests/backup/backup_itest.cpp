// The backup against a real velmora-service: folders, files and report; runs that find everything in
// place or in the download cache; and every way a photo can fail to arrive.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "app/textformat.h"
#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "support/membertexts.h"
#include "backup/backupengine.h"
#include "backup/backupfiles.h"
#include "backuprecorder.h"
#include "community/community.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;
using Kind = CFakeUserInteraction::Kind;

// An unreadable or missing file gives an empty array, which compares unequal to any real content.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report's lines; every line break in it must be CR LF.
QList<QByteArray> ReportLines(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
    // Walks every LF and requires a CR just before it; an LF at index 0 fails.
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a line break without CR at " << i;
    }
    // Splitting on LF keeps each line's trailing CR, which is why the date line is chopped by one
    // below.
    return bytes.split('\n');
}

QStringList Entries(const QString& folder)
{
    // Hidden and system entries are included so that no stray or temporary file escapes the
    // "nothing else" checks.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A fault on requests matching "picture"; count 1 hits the next picture request only, while the
// tests pass -1 to hit every picture request.
FaultPlan PictureFault(FaultPlan::Kind fault, int count = 1)
{
    FaultPlan request;
    request.kind = fault;
    request.match = u"picture"_s;
    request.count = count;
    return request;
}

QString Number(qint64 n)
{
    return QString::number(n);
}

// Fixture: seam records every dialog and gives the planned answers, recorder collects progress
// output and accumulates across runs, and engine keeps the last run for inspection.
class Backup : public VelmoraServiceTest {
protected:
    void LogIn(CCommunity& session, const QString& user)
    {
        // The test members' passwords equal their user names.
        session.SetCredentials(user, user);
        bool loggedIn = false;
        // The call's own result and whether the credentials were accepted are checked separately.
        ASSERT_TRUE(session.login(loggedIn));
        ASSERT_TRUE(loggedIn);
    }

    CAlbum OwnAlbum(const QString& title)
    {
        // No match is a non-fatal failure that returns a default CAlbum, so callers check its
        // albumId.
        const CAlbumList& albums = community.GetAlbumList(community.UserName());
        const auto found =
            std::find_if(albums.begin(), albums.end(), [&](const CAlbum& a) { return a.title == title; });
        EXPECT_NE(found, albums.end()) << title.toStdString();
        return found == albums.end() ? CAlbum() : *found;
    }

    CPhotoList Photos(int albumId)
    {
        const CPhotoList* photos = community.GetPhotoList(albumId, true);
        // A null list gives an empty copy, so loops over it simply run zero times.
        return photos ? *photos : CPhotoList();
    }

    // Pictures arrive slowly; the action runs once, in the middle of the first transfer.
    void DuringTheFirstTransfer(std::function<void()> action)
    {
        // Sends 8192 bytes every 100 ms, about 80 KB per second.
        FaultPlan slow = PictureFault(FaultPlan::Kind::Slow);
        // About a second for a photo: slow enough to act in the middle, quick enough to let it arrive.
        slow.bytes = 8192;
        slow.milliseconds = 100;
        ASSERT_TRUE(service.InjectFault(slow));
        // The lambda owns done and action; mutable lets done flip, so only the first "...Received"
        // line runs the action, while the engine reports a running transfer.
        recorder.onTransferLine = [this, done = false,
                                   action = std::move(action)](const QString& line) mutable {
            if (!done && line.contains(u"...Received"_s)) {
                done = true;
                EXPECT_TRUE(engine->TransferRunning());
                action();
            }
        };
    }

    // A fresh engine backs up into the folder; it stays for the test to inspect.
    CBackupEngine& RunBackup(const QString& folder, int onlyAlbum = 0)
    {
        // Each run replaces the previous engine, which is destroyed; recorder is not reset, so its
        // lists grow across runs.
        engine = std::make_unique<CBackupEngine>(community, recorder);
        engine->SetOnlyAlbum(onlyAlbum);
        engine->Run(folder);
        return *engine;
    }

    // A picture straight from the service, past the download cache.
    static QByteArray Fetch(const CVelmoraServiceProcess& from, const QString& url)
    {
        // Only the URL's path is sent, straight to that service process, so the download cache
        // never serves it.
        const RawHttpReply reply = from.Get(QUrl(url).path().toUtf8());
        EXPECT_EQ(reply.status, 200) << url.toStdString();
        return reply.body;
    }
    QByteArray Fetch(const QString& url) { return Fetch(service, url); }

    // Every photo of the album is in its folder with the bytes of its full picture, and nothing else is.
    void ExpectAlbumCopied(const QString& folder, int albumId)
    {
        // Photos are stored as folder/albumID/photoID.jpg.
        const QString albumFolder = folder + u'/' + Number(albumId) + u'/';
        QStringList expected;
        for (const CPhoto& photo : Photos(albumId)) {
            expected.append(Number(photo.photoId) + u".jpg"_s);
            const QByteArray bytes = ReadFile(albumFolder + expected.last());
            // FF D8 is the JPEG start-of-image marker, so a saved error page fails here.
            EXPECT_TRUE(bytes.startsWith("\xff\xd8")) << expected.last().toStdString();
            EXPECT_EQ(bytes, Fetch(photo.fullUrl)) << expected.last().toStdString();
        }
        // Both lists are sorted because the directory order and the photo order differ.
        QStringList found = Entries(albumFolder);
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }

    QString ReportPath(const QString& folder) const { return folder + u"/My Velmora Photos Report.html"_s; }

    CFakeUserInteraction seam;
    CCommunity community;
    CBackupRecorder recorder;
    std::unique_ptr<CBackupEngine> engine;
};

} // namespace

TEST_F(Backup, CopiesEveryPhotoWritesTheReportAndASecondRunFetchesNothing)
{
    LogIn(community, u"demo"_s);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder);
    // Nothing went wrong, so no dialog was shown and nothing was skipped.
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_TRUE(engine->Skipped().isEmpty());

    const CAlbumList albums = community.GetAlbumList(u"demo"_s);
    ASSERT_EQ(albums.size(), 4);
    EXPECT_TRUE(std::is_sorted(albums.begin(), albums.end(), [](const CAlbum& a, const CAlbum& b) {
        return a.albumId < b.albumId;
    })) << "the member's list stays in album ID order";
    QStringList headlines;
    int photoRows = 0;
    for (qsizetype i = 0; i < albums.size(); ++i) {
        ExpectAlbumCopied(folder, albums[i].albumId);
        // Each album gets one headline, its title cut to 50 characters.
        headlines.append(
            BackupHeadlineText(u"Processing album %1 of 4."_s.arg(i + 1), albums[i].title.left(50)));
        photoRows += int(Photos(albums[i].albumId).size());
    }
    EXPECT_EQ(headlines, recorder.headlines);
    EXPECT_TRUE(recorder.photoLines.contains(u"Copying photo 6 of 10 (Flower 6)..."_s));
    EXPECT_EQ(recorder.photoLines.last(), u"Finished"_s);
    EXPECT_EQ(recorder.transferLines.last(), u"Finished"_s);
    EXPECT_TRUE(std::any_of(recorder.transferLines.begin(), recorder.transferLines.end(),
                            [](const QString& line) { return line.startsWith(u"Fetching Beach..."_s); }));
    EXPECT_TRUE(recorder.transferBars.contains(100));
    // A transfer-running true is recorded once per photo transferred, here one for every photo
    // row.
    EXPECT_EQ(recorder.transferRunning.count(true), photoRows);
    EXPECT_EQ(recorder.finished, 1);

    const QString report = ReportPath(folder);
    const QList<QByteArray> lines = ReportLines(report);
    ASSERT_GT(lines.size(), 4);
    const QByteArray date = lines[1].chopped(1);
    EXPECT_TRUE(date == ReportDateText(QDate::currentDate()).toUtf8() + "<br><br>" ||
                date == ReportDateText(QDate::currentDate().addDays(-1)).toUtf8() + "<br><br>")
        << date.toStdString();
    const QByteArray text = ReadFile(report);
    // One white row per photo and one closed table per album.
    EXPECT_EQ(text.count("<tr><td bgcolor=white>"), photoRows);
    EXPECT_EQ(text.count("</table><br><br>\r\n"), 4);
    // Non-ASCII title characters go in as numeric HTML entities.
    EXPECT_TRUE(text.contains("&#201;t&#233; &#224; Nice")) << "titles go in escaped";
    EXPECT_TRUE(text.endsWith("</center></body></html>"));
    // The fake platform records each URL opened; the report is opened once per run.
    EXPECT_EQ(platform().openedUrls, QStringList{report});

    // The second run finds every file in place: with the cache emptied and every picture request
    // refused by the service, a single fetch would bring the question of a missing photo.
    QList<QDateTime> times;
    // Modification times are taken so the second run can be shown to leave the files untouched.
    for (const CAlbum& album : albums) {
        for (const CPhoto& photo : Photos(album.albumId)) {
            times.append(
                QFileInfo(folder + u'/' + Number(album.albumId) + u'/' + Number(photo.photoId) + u".jpg"_s)
                    .lastModified());
        }
    }
    NetCache().DeleteAll();
    // With the cache empty and every picture refused, any fetch would fail and bring up a dialog.
    ASSERT_TRUE(service.InjectFault(PictureFault(FaultPlan::Kind::Refuse, -1)));
    RunBackup(folder);
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_TRUE(engine->Skipped().isEmpty());
    // Faults are cleared before the content check, since Fetch asks the same service for each
    // picture.
    ASSERT_TRUE(service.ClearFaults());
    qsizetype index = 0;
    for (const CAlbum& album : albums) {
        ExpectAlbumCopied(folder, album.albumId);
        for (const CPhoto& photo : Photos(album.albumId)) {
            EXPECT_EQ(
                QFileInfo(folder + u'/' + Number(album.albumId) + u'/' + Number(photo.photoId) + u".jpg"_s)
                    .lastModified(),
                times[index++]);
        }
    }
    QList<QByteArray> again = ReportLines(report);
    ASSERT_EQ(again.size(), lines.size());
    // The date line may differ between runs; everything else must match line for line.
    again.removeAt(1);
    QList<QByteArray> first = lines;
    first.removeAt(1);
    EXPECT_EQ(again, first) << "the same report apart from its date";
    EXPECT_EQ(platform().openedUrls, (QStringList{report, report}));
}

TEST_F(Backup, TheFreeMemberNoticeIsForFreeMembersOnly)
{
    // demo is a free member, pro is not.
    for (const auto& [user, isFree] : {std::pair{u"demo"_s, true}, std::pair{u"pro"_s, false}}) {
        CCommunity session;
        LogIn(session, user);
        const QString folder = MakeFolder(user);
        CBackupEngine backup(session, recorder);
        // An album ID neither member owns, so each run writes little more than the report's frame
        // and notice.
        backup.SetOnlyAlbum(999999);
        backup.Run(folder);
        const QByteArray text = ReadFile(ReportPath(folder));
        // The notice's link points to the premium page on the web site.
        const QByteArray link = "<a href=\"" + WebSiteUrl().toUtf8() + "/r/Premium/kvclient\">";
        EXPECT_EQ(text.contains("As a Velmora Free Member, you can only back up one album."), isFree)
            << user.toStdString();
        EXPECT_EQ(text.contains(link), isFree) << user.toStdString();
        EXPECT_TRUE(text.endsWith("</center></body></html>"));
    }
}

TEST_F(Backup, APhotoWithoutAFullUrlComesFromItsPhotoUrl)
{
    // A second service that sends no full URLs; the overrides point the client at it, and the
    // fixture puts the overrides back after the test.
    CVelmoraServiceProcess withoutFull(CVelmoraServiceProcess::Options{true, {u"--no-full-urls"_s}, {}});
    ASSERT_TRUE(withoutFull.Start()) << withoutFull.Error().toStdString();
    SetServiceOverrides(withoutFull.HostPort(), withoutFull.BaseUrl());
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Street Art"_s);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder, album.albumId);
    EXPECT_TRUE(seam.shown.empty());
    const CPhotoList photos = Photos(album.albumId);
    ASSERT_EQ(photos.size(), 3);
    for (const CPhoto& photo : photos) {
        EXPECT_TRUE(photo.fullUrl.isEmpty());
        const QByteArray bytes =
            ReadFile(folder + u'/' + Number(album.albumId) + u'/' + Number(photo.photoId) + u".jpg"_s);
        EXPECT_TRUE(bytes.startsWith("\xff\xd8"));
        // The file holds exactly the picture at photoUrl.
        EXPECT_EQ(bytes, Fetch(withoutFull, photo.photoUrl));
    }
    EXPECT_TRUE(withoutFull.Stop());
}

TEST_F(Backup, ALongTitleIsCutInTheProgressLinesAndWrittenWholeAndEscapedInTheReport)
{
    LogIn(community, u"pro"_s);
    const QString title = u"<b>Sommer & Sonne</b> – ein sehr langer Albumtitel über die Berge"_s;
    const QString photoTitle = u"<i>Gipfelkreuz</i> am frühen Morgen über dem Tal"_s;
    const QString caption = u"<script>alert('caption')</script>"_s;
    const QString description = u"<img src=x onerror=alert(1)>"_s;
    community.GetAlbumList(u"pro"_s);
    // The album title and description carry HTML markup, which the report must escape.
    ASSERT_TRUE(community.createAlbum(title, description, QString(), false, true, 5, true));
    // Reloads the album list so OwnAlbum finds the new album.
    ASSERT_TRUE(community.getAllAlbums(u"pro"_s, true));
    const CAlbum album = OwnAlbum(title);
    ASSERT_GT(album.albumId, 0);
    ASSERT_TRUE(community.addPhoto(album.albumId, photoTitle, caption,
                                   CopyTestData(u"testimages/jpeg/testorig.jpg"_s, Root()), true));

    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder, album.albumId);
    EXPECT_TRUE(seam.shown.empty());
    // Guards that the cuts below really shorten: 50 characters for album titles, 30 for photo
    // titles.
    ASSERT_GT(title.size(), 50);
    ASSERT_GT(photoTitle.size(), 30);
    // The headline is the idle text, then the album counter, two spaces and the cut title.
    EXPECT_EQ(recorder.headlines,
              QStringList{
                  u"Back up your online photos to your computer's hard drive.\nProcessing album 1 of 1.  "_s +
                  title.left(50)});
    EXPECT_EQ(recorder.photoLines.first(), u"Copying photo 1 of 1 ("_s + photoTitle.left(30) + u")..."_s);

    const QByteArray text = ReadFile(ReportPath(folder));
    // Every text appears whole and escaped, and none of its markup appears raw.
    for (const QString& whole : {title, photoTitle, caption, description}) {
        EXPECT_TRUE(text.contains(HtmlEscape(whole).toUtf8())) << whole.toStdString();
    }
    for (const char* markup : {"<b>Sommer", "<i>Gipfel", "<script>", "<img"}) {
        EXPECT_FALSE(text.contains(markup)) << markup;
    }
}

TEST_F(Backup, AnswerNoEndsTheBackupAndTheReportStillClosesAndOpens)
{
    LogIn(community, u"demo"_s);
    // The first picture request is dropped; answering No to the question ends the whole backup.
    ASSERT_TRUE(service.InjectFault(PictureFault(FaultPlan::Kind::Drop)));
    seam.AnswerMessage(Answer::No);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder);

    const CAlbum album = community.GetAlbumList(u"demo"_s).first();
    const CPhoto photo = Photos(album.albumId).first();
    const QString path = folder + u'/' + Number(album.albumId) + u'/' + Number(photo.photoId) + u".jpg"_s;
    // One question, about the first photo of the first album.
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.ShownAt(0).text, PhotoNotRetrievedText(path));
    EXPECT_EQ(seam.ShownAt(0).icon, CUserInteraction::Icon::Exclamation);
    EXPECT_EQ(seam.ShownAt(0).buttons, CUserInteraction::Buttons::YesNo);
    EXPECT_TRUE(engine->Stopped());
    // The album folder is made before the failure but stays empty; the folder holds only it and
    // the report.
    EXPECT_TRUE(Entries(folder + u'/' + Number(album.albumId)).isEmpty());
    EXPECT_EQ(Entries(folder), (QStringList{Number(album.albumId), u"My Velmora Photos Report.html"_s}));

    const QByteArray text = ReadFile(ReportPath(folder));
    // The photo that stopped the backup still gets its row, and only the first album's table is
    // written and closed.
    EXPECT_EQ(text.count("<tr><td bgcolor=white>"), 1) << "the row of the photo that stopped the backup";
    EXPECT_TRUE(text.contains(HtmlEscape(path).toUtf8()));
    EXPECT_EQ(text.count("</table>"), 1);
    EXPECT_TRUE(text.endsWith("</center></body></html>"));
    EXPECT_EQ(platform().openedUrls, QStringList{ReportPath(folder)});
    EXPECT_EQ(recorder.headlines.size(), 1);
    // One headline, because no later album was started, and one finish.
    EXPECT_EQ(recorder.finished, 1);
}

TEST_F(Backup, APhotoThatDoesNotArriveWholeLeavesNoFileAndTheNextRunFetchesIt)
{
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Alpine Hikes"_s);
    const CPhotoList photos = Photos(album.albumId);
    ASSERT_EQ(photos.size(), 4);
    // Cut off halfway, never answered, reset, and an error page instead of the picture.
    for (const FaultPlan::Kind fault : {FaultPlan::Kind::Truncate, FaultPlan::Kind::Drop,
                                        FaultPlan::Kind::Reset, FaultPlan::Kind::Refuse}) {
        SCOPED_TRACE(int(fault));
        // The cache is emptied so the first photo comes over the wire, not from the previous
        // iteration's second run.
        NetCache().DeleteAll();
        ASSERT_TRUE(service.InjectFault(PictureFault(fault)));
        // Yes means go on without the photo.
        seam.AnswerMessage(Answer::Yes);
        const QString folder = MakeFolder(u"backup%1"_s.arg(int(fault)));
        const QString albumFolder = folder + u'/' + Number(album.albumId) + u'/';
        RunBackup(folder, album.albumId);

        const QString missing = albumFolder + Number(photos[0].photoId) + u".jpg"_s;
        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_EQ(seam.ShownAt(0).text, PhotoNotRetrievedText(missing));
        // Cleared so the rerun's check starts from no dialogs.
        seam.shown.clear();
        EXPECT_FALSE(engine->Stopped());
        ASSERT_EQ(engine->Skipped().size(), 1);
        EXPECT_EQ(engine->Skipped()[0].path, missing);
        EXPECT_FALSE(QFileInfo::exists(missing));
        // The three other photos arrive, and the report still lists all four photos, the skipped
        // one included.
        EXPECT_EQ(Entries(albumFolder).size(), 3) << Entries(albumFolder).join(u' ').toStdString();
        EXPECT_EQ(ReadFile(ReportPath(folder)).count("<tr><td bgcolor=white>"), 4);

        // The single fault is used up, so the rerun fetches the missing photo.
        RunBackup(folder, album.albumId);
        EXPECT_TRUE(seam.shown.empty());
        ExpectAlbumCopied(folder, album.albumId);
    }
}

TEST_F(Backup, CancelAbortsTheTransferAndAsksWhetherToGoOn)
{
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Alpine Hikes"_s);
    bool pressed = false;
    // The helper asserts internally; a fatal failure there only returns from it, so it is caught
    // here.
    ASSERT_NO_FATAL_FAILURE(DuringTheFirstTransfer([&] {
        pressed = true;
        engine->AbortTransfer();
    }));
    seam.AnswerMessage(Answer::Yes);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder, album.albumId);

    EXPECT_TRUE(pressed);
    const CPhotoList photos = Photos(album.albumId);
    const QString aborted =
        folder + u'/' + Number(album.albumId) + u'/' + Number(photos[0].photoId) + u".jpg"_s;
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.ShownAt(0).text, PhotoNotRetrievedText(aborted));
    EXPECT_FALSE(QFileInfo::exists(aborted));
    // The three other photos are saved; the aborted one leaves no file.
    EXPECT_EQ(Entries(folder + u'/' + Number(album.albumId)).size(), 3) << "the backup went on";
    // The first recorded state is a running transfer and the last is none.
    EXPECT_EQ(recorder.transferRunning.first(), true);
    EXPECT_EQ(recorder.transferRunning.last(), false);
}

// Either way of stopping ends the backup at the photo under way, asks nothing and still finishes the
// report; only Stop gives up that photo's transfer, RequestStop lets it arrive and saves it.
TEST_F(Backup, StoppingEndsTheBackupAtThePhotoUnderWayWithoutAQuestion)
{
    // Each case names an engine member function to call mid-transfer and whether the first photo
    // should end up saved.
    struct Case {
        const char* name;
        void (CBackupEngine::*stop)();
        bool photoSaved;
    };
    const Case cases[] = {
        {"Stop", &CBackupEngine::Stop, false},
        {"RequestStop", &CBackupEngine::RequestStop, true},
    };
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Alpine Hikes"_s);
    const CPhotoList photos = Photos(album.albumId);
    ASSERT_GT(photos.size(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache each time: the first photo must come over the slow wire, not from disk.
        NetCache().DeleteAll();
        // recorder is shared across cases, so its finish count is compared with the value before
        // this case.
        const int finishedBefore = recorder.finished;
        bool stopped = false;
        ASSERT_NO_FATAL_FAILURE(DuringTheFirstTransfer([&] {
            stopped = true;
            (engine.get()->*c.stop)();
        }));
        const QString folder = MakeFolder(u"backup-"_s + QString::fromLatin1(c.name));
        RunBackup(folder, album.albumId);

        EXPECT_TRUE(stopped);
        EXPECT_TRUE(engine->Stopped());
        EXPECT_TRUE(seam.shown.empty()) << "a stopped backup asks nothing";
        const QString albumFolder = folder + u'/' + Number(album.albumId);
        const QString first = Number(photos[0].photoId) + u".jpg"_s;
        // Stop leaves the album folder empty; RequestStop leaves exactly the first photo, with its
        // full picture's bytes.
        EXPECT_EQ(Entries(albumFolder), c.photoSaved ? QStringList{first} : QStringList());
        if (c.photoSaved) {
            EXPECT_EQ(ReadFile(albumFolder + u'/' + first), Fetch(photos[0].fullUrl));
            EXPECT_TRUE(engine->Skipped().isEmpty());
        }
        const QByteArray text = ReadFile(ReportPath(folder));
        EXPECT_EQ(text.count("<tr><td bgcolor=white>"), 1) << "the row of the photo the backup stopped at";
        EXPECT_TRUE(text.endsWith("</center></body></html>"));
        EXPECT_EQ(recorder.finished, finishedBefore + 1);
    }
}

TEST_F(Backup, TheDownloadCacheServesARunAfterTheFolderWasDeleted)
{
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Street Art"_s);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder, album.albumId);
    RunBackup(folder, album.albumId);
    // The folder is gone, so the third run can only get the photos from the download cache.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    // Every picture request is refused, so any network fetch would be skipped or bring up a
    // dialog.
    ASSERT_TRUE(service.InjectFault(PictureFault(FaultPlan::Kind::Refuse, -1)));
    RunBackup(folder, album.albumId);
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_TRUE(engine->Skipped().isEmpty());
    ASSERT_TRUE(service.ClearFaults());
    ExpectAlbumCopied(folder, album.albumId);
}

TEST_F(Backup, TheFolderChooserStartsFromItsSettingAndTheChoiceIsRemembered)
{
    LogIn(community, u"demo"_s);
    // The proposed folder path ends with a slash.
    const QString proposed = Root() + u"/desktop/My Velmora Photos (demo)/"_s;

    // Cancelled: nothing is backed up, and the proposed folder leaves the desktop again.
    EXPECT_EQ(CBackupEngine::IdleHeadline(),
              u"Back up your online photos to your computer's hard drive.\n  "_s);
    CBackupEngine cancelled(community, recorder);
    // Asking for the offer creates the proposed folder on the fake desktop.
    EXPECT_EQ(cancelled.FolderToOffer(), proposed);
    EXPECT_TRUE(QDir(proposed).exists());
    // An empty choice with the cancel flag does not run: the engine reports stopped, nothing
    // finishes or opens, and the unused proposed folder is removed.
    EXPECT_FALSE(cancelled.Start(QString(), true));
    EXPECT_TRUE(cancelled.Stopped());
    EXPECT_FALSE(QDir(proposed).exists());
    EXPECT_TRUE(platform().openedUrls.isEmpty());
    EXPECT_EQ(recorder.finished, 0);

    // The chooser starts from "backup demo"/"dir2"; the choice goes to "backupdemo"/"dir".
    const QString offered = Root() + u"/offered/"_s;
    // The chooser's start comes from group "backup demo", key "dir2".
    settingsStore().WriteString(u"backup demo"_s, u"dir2"_s, offered);
    CBackupEngine elsewhere(community, recorder);
    elsewhere.SetOnlyAlbum(999999);
    EXPECT_EQ(elsewhere.FolderToOffer(), offered);
    EXPECT_TRUE(QDir(offered).exists());
    EXPECT_TRUE(elsewhere.Start(Root() + u"/chosen"_s, false));
    // The choice is stored under group "backupdemo", key "dir", with a trailing slash added, and
    // the spaced group's "dir" is never written.
    EXPECT_EQ(settingsStore().ReadString(u"backupdemo"_s, u"dir"_s, QString()), Root() + u"/chosen/"_s);
    EXPECT_TRUE(QFileInfo::exists(Root() + u"/chosen/My Velmora Photos Report.html"_s));
    EXPECT_EQ(settingsStore().ReadString(u"backup demo"_s, u"dir"_s, u"unset"_s), u"unset"_s);

    // Choosing the proposed folder itself keeps it.
    settingsStore().WriteString(u"backup demo"_s, u"dir2"_s, proposed);
    CBackupEngine there(community, recorder);
    there.SetOnlyAlbum(999999);
    EXPECT_EQ(there.FolderToOffer(), proposed);
    // Chosen without the trailing slash, the path is still taken as the proposed folder, so it
    // stays.
    EXPECT_TRUE(there.Start(proposed.chopped(1), false));
    EXPECT_TRUE(QFileInfo::exists(proposed + u"My Velmora Photos Report.html"_s));
}

TEST_F(Backup, TheProposedFolderGoesOnlyWhenUnusedAndNeverWhenChosen)
{
    LogIn(community, u"demo"_s);
    const QString proposed = Root() + u"/desktop/My Velmora Photos (demo)/"_s;
    const QString other = Root() + u"/other/"_s;
    const QString linkToProposed = Root() + u"/link"_s;
    // A mode the folder is never made with: a proposed folder removed and made again loses it.
    const QFileDevice::Permissions marked =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther;
    // The enum's values index the chosen-path list below, so their order matters.
    enum Chosen { Cancelled, Nothing, Proposed, ThroughLink, Other };
    struct Case {
        const char* name;
        bool offeredProposed;
        Chosen chosen;
        bool proposedHoldsAFile;
        bool proposedStays;
    };
    const Case cases[] = {
        {"cancelled", true, Cancelled, false, false},
        {"cancelled, the folder holds a file", true, Cancelled, true, true},
        {"no folder chosen counts as cancelled", true, Nothing, false, false},
        {"offered and chosen", true, Proposed, false, true},
        {"offered, another chosen", true, Other, false, true},
        {"another offered, another chosen", false, Other, false, false},
        {"another offered, the proposed chosen", false, Proposed, false, true},
        {"another offered, the proposed chosen through a link", false, ThroughLink, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no folders and no link.
        for (const QString& folder : {proposed, other, Root() + u"/offered/"_s}) {
            QDir(folder).removeRecursively();
        }
        QFile::remove(linkToProposed);
        settingsStore().WriteString(u"backup demo"_s, u"dir2"_s,
                                    c.offeredProposed ? proposed : Root() + u"/offered/"_s);
        // A fresh recorder, so the finish count is per case.
        recorder = CBackupRecorder();
        CBackupEngine engine(community, recorder);
        engine.SetOnlyAlbum(999999);
        // Called only for its side effects; the result is not used.
        engine.FolderToOffer();
        // The proposed folder must exist in every case, also when another folder was offered; the
        // marked mode shows whether it is the same folder afterwards.
        ASSERT_TRUE(QDir().mkpath(proposed));
        ASSERT_TRUE(QFile::setPermissions(proposed, marked));
        if (c.proposedHoldsAFile) {
            QFile file(proposed + u"photo.jpg"_s);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("photo");
        }
        // A symbolic link to the proposed folder, with the trailing slash dropped.
        ASSERT_TRUE(QFile::link(proposed.chopped(1), linkToProposed));
        QDir().mkpath(other);
        const QString chosen =
            QList<QString>{QString(), QString(), proposed, linkToProposed, other}[c.chosen];

        const bool ran = engine.Start(chosen, c.chosen == Cancelled);
        // Only Proposed, ThroughLink and Other, which follow Nothing in the enum, run a backup.
        EXPECT_EQ(ran, c.chosen >= Proposed);
        EXPECT_EQ(recorder.finished, ran ? 1 : 0);
        EXPECT_EQ(engine.Stopped(), !ran);
        EXPECT_EQ(QFileInfo::exists(proposed), c.proposedStays);
        if (c.proposedStays) {
            // ReadOther set and ReadGroup clear means this is still the marked folder, not one
            // removed and made again.
            EXPECT_EQ(QFile::permissions(proposed) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                      QFileDevice::ReadOther)
                << "the folder was removed and made again";
        }
        if (ran) {
            // The chosen path may lack a trailing slash, so one is added before the report's name.
            EXPECT_TRUE(QFileInfo::exists(WithTrailingSlash(chosen) + u"My Velmora Photos Report.html"_s));
        }
    }
}

TEST_F(Backup, AReportThatCannotBeCreatedIsToldAndThePhotosAreStillCopied)
{
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Street Art"_s);
    const QString folder = MakeFolder(u"backup"_s);
    // A folder holds the report's name: no file can be created there.
    ASSERT_TRUE(QDir().mkpath(ReportPath(folder)));
    // Ok answers the message that the report could not be created.
    seam.AnswerMessage(Answer::Ok);
    RunBackup(folder, album.albumId);

    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.ShownAt(0).kind, Kind::Message);
    EXPECT_TRUE(seam.ShownAt(0).text.contains(ReportPath(folder)));
    EXPECT_EQ(seam.ShownAt(0).icon, CUserInteraction::Icon::Exclamation);
    ExpectAlbumCopied(folder, album.albumId);
    // No report means nothing is opened, yet the run still finishes once.
    EXPECT_FALSE(engine->ReportWritten());
    EXPECT_TRUE(platform().openedUrls.isEmpty());
    EXPECT_EQ(recorder.finished, 1);
}

TEST_F(Backup, AnAlbumWhosePhotosCannotBeListedKeepsItsHeadRowsOnly)
{
    LogIn(community, u"pro"_s);
    const CAlbum album = OwnAlbum(u"Street Art"_s);
    FaultPlan refuse;
    refuse.kind = FaultPlan::Kind::Refuse;
    // Only the photo list request is refused, with the service's own message text.
    refuse.match = u"getAllPhotos"_s;
    refuse.text = u"The album is being moved."_s;
    ASSERT_TRUE(service.InjectFault(refuse));
    seam.AnswerMessage(Answer::Ok);
    // Answers are planned both for the message and for a connection-error choice.
    seam.AnswerConnectionError(CUserInteraction::ConnectionChoice::TryAgain);
    const QString folder = MakeFolder(u"backup"_s);
    RunBackup(folder, album.albumId);

    EXPECT_EQ(seam.ShownAt(0).text, u"The album is being moved."_s);
    // The album whose photos could not be listed is recorded, and no photo is fetched into its
    // folder.
    EXPECT_EQ(engine->UnlistedAlbums(), QList<int>{album.albumId});
    EXPECT_TRUE(Entries(folder + u'/' + Number(album.albumId)).isEmpty());
    const QByteArray text = ReadFile(ReportPath(folder));
    // The album's head row with its title is still in the report, with no photo rows under it.
    EXPECT_TRUE(text.contains("<strong>Street Art</strong>"));
    EXPECT_EQ(text.count("<tr><td bgcolor=white>"), 0);
    EXPECT_TRUE(text.endsWith("</center></body></html>"));
}
