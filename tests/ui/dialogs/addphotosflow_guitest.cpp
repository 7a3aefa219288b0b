// Adding photos against a velmora-service of its own, with the member's choices scripted: the space
// check, what the file choice keeps, the temporary copies, edits, and what arrives at the service.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/tempfiles.h"
#include "community/community.h"
#include "image/imageholder.h"
#include "modalscript.h"
#include "net/blockinghttpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"
#include "support/velmoraserviceprocess.h"
#include "app/serviceaddress.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/dialogs/addphotosdlg.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/cropdlg.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = CFakeUserInteraction::Kind;

// Temporary files go to a folder whose name has a capital letter and a blank.
class SpacedTempPlatform : public CRecordingPlatform {
public:
    // Creates the folder at once so temporary files can be written there from the start.
    explicit SpacedTempPlatform(const QString& root)
        : CRecordingPlatform(root), m_temp(root + u"/Temp Files"_s)
    {
        QDir().mkpath(m_temp);
    }
    // Temporary paths now hold a capital letter and a blank, so the flow must cope with such
    // paths.
    QString SystemTempFolder() const override { return m_temp; }

private:
    QString m_temp;
};

// A picture whose quadrants are red (top left), green (top right), blue (bottom left) and white.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Quadrants split at width / 2 and height / 2: for 64 x 48, red covers x < 32 and y <
            // 24.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixelColor(x, y,
                                bottom ? (right ? Qt::white : Qt::blue) : (right ? Qt::green : Qt::red));
        }
    }
    return image;
}

// The colour near a corner, rounded to full channels: 'r', 'g', 'b', 'w' or '?'.
char CornerColour(const QImage& image, bool right, bool bottom)
{
    // Samples 3 pixels in from the chosen edges, e.g. (60, 44) for the bottom right of a 64 x 48
    // picture, well inside that quadrant.
    const QColor c = image.pixelColor(right ? image.width() - 4 : 3, bottom ? image.height() - 4 : 3);
    // A channel counts as on above 127, so colours shifted by JPEG compression still map to the
    // pure ones.
    const int r = c.red() > 127;
    const int g = c.green() > 127;
    const int b = c.blue() > 127;
    if (r && g && b) {
        return 'w';
    }
    return r && !g && !b ? 'r' : (!r && g && !b ? 'g' : (!r && !g && b ? 'b' : '?'));
}

QImage Picture(const CImageHolder& holder)
{
    // Converted to one format so sizes and pixel reads compare the same whatever the holder
    // stored.
    return holder.ToDeviceBitmap().convertToFormat(QImage::Format_RGB888);
}

class AddPhotosFlowTest : public AlbrevoTest {
protected:
    AddPhotosFlowTest()
        : service({true, {u"--free-photo-limit"_s, u"9"_s, u"--premium-photo-limit"_s, u"4"_s}, {}})
    {
    }

    void SetUp() override
    {
        // Every test needs the service; a failed start ends the test with the service's error.
        ASSERT_TRUE(service.Start()) << service.Error().toStdString();
        // Points the client's service address at the local process.
        SetServiceOverrides(service.HostPort(), service.BaseUrl());
        // The previous platform is kept so TearDown can put it back.
        m_previousPlatform = SetPlatform(std::make_unique<SpacedTempPlatform>(Root()));
        community.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        // Both the call and its reported login must succeed for the tests to have albums to work
        // on.
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
        photos = Root() + u"/My Photos"_s;
        QDir().mkpath(photos);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order.
        SetPlatform(std::move(m_previousPlatform));
        SetServiceOverrides({}, {});
        EXPECT_TRUE(service.Stop()) << service.Error().toStdString();
    }

    CAlbum Album(const QString& title)
    {
        // Finds the album by title in the community's album list; a missing title gives a default
        // CAlbum.
        const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
        const auto found =
            std::find_if(albums.begin(), albums.end(), [&](const CAlbum& a) { return a.title == title; });
        return found == albums.end() ? CAlbum() : *found;
    }

    // A JPEG of the quadrant picture in the member's folder, optionally with an EXIF orientation.
    QString Jpeg(const QString& name, int width = 64, int height = 48, int orientation = 0)
    {
        CImageHolder holder;
        EXPECT_TRUE(holder.FromDeviceBitmap(Quadrants(width, height)));
        const QString path = photos + u'/' + name;
        EXPECT_TRUE(holder.SaveJpeg(path, 95));
        // With orientation 0 the JPEG stays as saved; otherwise its bytes are rewritten with the
        // tag.
        if (orientation > 0) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            WriteTestFile(photos, name, WithExifOrientation(bytes, orientation));
        }
        return path;
    }
    QString Bmp(const QString& name, int width = 40, int height = 30)
    {
        const QString path = photos + u'/' + name;
        EXPECT_TRUE(Quadrants(width, height).save(path, "BMP"));
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray Fetch(const QString& url)
    {
        CBlockingHttpConnection connection;
        connection.Prepare(CHttpConnection::kGet, url, u"Fetching"_s, 0, nullptr, -1);
        // Any failure yields an empty array, which the callers check for.
        return connection.Request(false, {}, 0, false, false) ? connection.ResponseBody() : QByteArray();
    }
    QStringList TempFiles() const { return QDir(GetTempFolder() + u"VelmoraAfx"_s).entryList(QDir::Files); }
    // The flow with the member's file choice scripted.
    std::unique_ptr<CAddPhotosFlow> Flow(const QStringList& chosen)
    {
        auto flow = std::make_unique<CAddPhotosFlow>(community, nullptr);
        // chosen is captured by value so the list outlives this call; choices counts how often the
        // flow asked for files.
        flow->SetFileChooser([this, chosen](QWidget*) {
            ++choices;
            return chosen;
        });
        return flow;
    }

    CVelmoraServiceProcess service;
    CFakeUserInteraction seam;
    CModalScript script;
    CCommunity community;
    QString photos;
    int choices = 0;

private:
    std::unique_ptr<CPlatform> m_previousPlatform;
};

} // namespace

TEST_F(AddPhotosFlowTest, TheAlbumsSpaceComesFirst)
{
    // The asserts pin the space each album has before the cases rely on it.
    const CAlbum nice = Album(u"Été à Nice"_s);
    const CAlbum full = Album(u"Garden Flowers"_s);
    ASSERT_EQ(nice.photosAvailable, 3);
    ASSERT_EQ(full.photosAvailable, 0);
    const QStringList four = {Jpeg(u"a.jpg"_s), Jpeg(u"b.jpg"_s), Jpeg(u"c.jpg"_s), Jpeg(u"d.jpg"_s)};
    struct Case {
        const char* what;
        int albumId;
        QString text;
        int choicesAsked;
    };
    // Album 0 must be refused silently, before any file choice; a full album before the choice as
    // well.
    const Case cases[] = {
        {"no album", 0, {}, 0},
        {"full album", full.albumId, u"This album is full and cannot hold more photos.\n\n"_s, 0},
        {"four files for three places", nice.albumId, u"This album only has space for 3 more photo(s).\n\n"_s,
         1},
    };
    for (const Case& c : cases) {
        seam.shown.clear();
        if (!c.text.isEmpty()) {
            // Tells the fake to expect the link message that carries the upgrade offer.
            seam.ExpectLinkMessage();
        }
        choices = 0;
        auto flow = Flow(four);
        // Every case here must stop before the editor, so reaching it fails the test.
        flow->SetPhotosEditor([](CAddPhotosFlow&, CPhotoList&, QWidget*) {
            ADD_FAILURE() << "the Add Photos dialog opened";
            return false;
        });
        QSignalSpy changed(flow.get(), &CAddPhotosFlow::AlbumChanged);
        flow->AddPhotos(c.albumId);
        // Four files against three places: the choice is made once and only then refused.
        EXPECT_EQ(choices, c.choicesAsked) << c.what;
        EXPECT_EQ(changed.count(), 0) << c.what;
        if (c.text.isEmpty()) {
            EXPECT_TRUE(seam.shown.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(seam.shown.size(), 1u) << c.what;
        EXPECT_EQ(seam.shown[0].kind, Kind::LinkMessage);
        EXPECT_EQ(seam.shown[0].text,
                  c.text + u"Upgrade to Velmora Unlimited and add more photos to each album!"_s);
        EXPECT_EQ(seam.shown[0].linkText, u"Find out more about Velmora Unlimited!"_s);
        EXPECT_EQ(seam.shown[0].linkTarget, WebSiteUrl() + u"/r/Premium/kvphotolimit"_s);
    }
    // A reload shows the refused adds changed nothing: 6 photos, which with 3 places left matches
    // the free limit of 9.
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    EXPECT_EQ(Album(u"Été à Nice"_s).photoCount, 6);

    // A premium member is only told, without the offer.
    CCommunity pro;
    pro.SetCredentials(u"pro"_s, u"pro"_s);
    bool loggedIn = false;
    ASSERT_TRUE(pro.login(loggedIn));
    ASSERT_TRUE(pro.IsPremium());
    // The premium member's first album must have no space left.
    const CAlbum hikes = pro.FindAlbum(u"pro"_s, pro.GetAlbumList(u"pro"_s).first().albumId);
    ASSERT_EQ(hikes.photosAvailable, 0) << hikes.title.toStdString();
    seam.shown.clear();
    // A plain message needs an answer; the premium text lacks the upgrade sentence.
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    CAddPhotosFlow flow(pro, nullptr);
    flow.AddPhotos(hikes.albumId);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].kind, Kind::Message);
    EXPECT_EQ(seam.shown[0].text, u"This album is full and cannot hold more photos.\n\n"_s);
}

TEST_F(AddPhotosFlowTest, KeepsJpegAndBmpFilesInAnyCaseAndUploadsFreshJpegs)
{
    const CAlbum album = Album(u"New Album"_s);
    // The upper-case .JPG ending must be kept like .jpg.
    const QString beach = Jpeg(u"Beach Day.JPG"_s, 64, 48);
    const QString scan = Bmp(u"Scan.bmp"_s, 40, 30);
    // The GIF is dropped by the flow, so the editor sees two photos.
    const QString gif = WriteTestFile(photos, u"anim.gif"_s, "GIF89a");
    const QByteArray beachBytes = Bytes(beach);
    const QByteArray scanBytes = Bytes(scan);

    auto flow = Flow({beach, scan, gif});
    flow->SetPhotosEditor([&](CAddPhotosFlow& f, CPhotoList& list, QWidget*) {
        EXPECT_EQ(list.size(), 2);
        if (list.size() != 2) {
            return false;
        }
        // The JPEG is listed from the member's own file, by its real name.
        EXPECT_EQ(list[0].photoUrl, beach);
        // The title is the file's base name in lower case: "Beach Day.JPG" becomes "beach day".
        EXPECT_EQ(list[0].title, u"beach day"_s);
        // The BMP was made into a temporary JPEG before the dialog.
        EXPECT_EQ(list[1].title, u"scan"_s);
        // The BMP was turned into a prepared JPEG under the spaced temp folder before the editor
        // ran.
        EXPECT_TRUE(f.IsPrepared(list[1].photoUrl));
        EXPECT_TRUE(list[1].photoUrl.endsWith(u".jpg"_s));
        EXPECT_TRUE(list[1].photoUrl.startsWith(Root() + u"/Temp Files/"_s));
        CImageHolder converted;
        EXPECT_TRUE(converted.Load(list[1].photoUrl));
        EXPECT_EQ(Picture(converted).size(), QSize(40, 30));
        // A caption set in the editor must reach the service.
        list[1].caption = u"Scanned"_s;
        return true;
    });
    QSignalSpy changed(flow.get(), &CAddPhotosFlow::AlbumChanged);
    flow->AddPhotos(album.albumId);

    EXPECT_TRUE(seam.shown.empty());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), album.albumId);
    // The progress window told each step of the preparations.
    ASSERT_FALSE(seam.progressWindows.empty());
    EXPECT_EQ(seam.progressWindows[0].caption, u"Preparing Photo"_s);
    // The first progress window recorded its statuses in order.
    EXPECT_EQ(seam.progressWindows[0].statuses,
              (QStringList{u"Reading photo..."_s, u"Preparing photo for upload..."_s}));
    for (const auto& window : seam.progressWindows) {
        // Every progress window was closed and every wait cursor restored by the end.
        EXPECT_FALSE(window.open);
    }
    EXPECT_EQ(seam.waitCursorDepth, 0);
    // The member's files are untouched; the temporary ones are gone after the upload.
    EXPECT_EQ(Bytes(beach), beachBytes);
    EXPECT_EQ(Bytes(scan), scanBytes);
    // Temporary copies are gone after a successful upload; the message names any that remain.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();

    EXPECT_EQ(Album(u"New Album"_s).photoCount, album.photoCount + 2);
    const CPhotoList* uploaded = community.GetPhotoList(album.albumId, true);
    ASSERT_NE(uploaded, nullptr);
    ASSERT_EQ(uploaded->size(), 2);
    EXPECT_EQ(uploaded->at(0).title, u"beach day"_s);
    EXPECT_EQ(uploaded->at(1).caption, u"Scanned"_s);
    // The unedited JPEG was written again, not sent as it was.
    const QByteArray full = Fetch(uploaded->at(0).fullUrl);
    EXPECT_FALSE(full.isEmpty());
    // The bytes differ from the member's file, so it was written anew rather than sent as it was.
    EXPECT_NE(full, beachBytes);
    EXPECT_EQ(uploaded->at(0).width, 64);
    EXPECT_EQ(uploaded->at(0).height, 48);
}

TEST_F(AddPhotosFlowTest, TwoTurnsThenCancelUploadNothingAndLeaveTheTurnedCopy)
{
    const CAlbum album = Album(u"New Album"_s);
    const QString original = Jpeg(u"Tall.jpg"_s, 64, 48);
    const QByteArray before = Bytes(original);
    auto flow = Flow({original});
    script.Expect<CAddPhotosDlg>([](CAddPhotosDlg& dialog) {
        // Two right turns make half a turn, so the width stays 64.
        Click(dialog.RotateRightButton());
        Click(dialog.RotateRightButton());
        EXPECT_EQ(dialog.Preview()->GetHolder().Image()->Width(), 64);
        Click(dialog.CancelButton());
    });
    QSignalSpy changed(flow.get(), &CAddPhotosFlow::AlbumChanged);
    flow->AddPhotos(album.albumId);

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Bytes(original), before);
    // Cancel leaves the edited temporary copy in place: exactly one file.
    const QStringList left = TempFiles();
    ASSERT_EQ(left.size(), 1);
    CImageHolder turned;
    ASSERT_TRUE(turned.Load(GetTempFolder() + u"VelmoraAfx/"_s + left[0]));
    const QImage picture = Picture(turned);
    EXPECT_EQ(picture.size(), QSize(64, 48));
    // Half a turn: the white corner is now at the top left.
    EXPECT_EQ(CornerColour(picture, false, false), 'w');
    // Red, once at the top left, is now at the bottom right.
    EXPECT_EQ(CornerColour(picture, true, true), 'r');
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    // Nothing was uploaded.
    EXPECT_EQ(Album(u"New Album"_s).photoCount, album.photoCount);
}

TEST_F(AddPhotosFlowTest, PhonePhotosStandUprightInThePreviewAndAtTheService)
{
    const CAlbum album = Album(u"New Album"_s);
    // Stored as the sensor saw them; the tags say how to turn them. Each shows the quadrant picture
    // upright once turned: 48 x 64 shown 64 x 48 for orientation 6, upside down for 3.
    CImageHolder upright;
    ASSERT_TRUE(upright.FromDeviceBitmap(Quadrants(64, 48)));
    // The stored pixels are turned; the orientation tag written below says how to turn them back.
    ASSERT_TRUE(upright.Image()->Rotate(false));
    const QString sideways = photos + u"/IMG_0006.JPG"_s;
    ASSERT_TRUE(upright.SaveJpeg(sideways, 95));
    WriteTestFile(photos, u"IMG_0006.JPG"_s, WithExifOrientation(Bytes(sideways), 6));
    ASSERT_TRUE(upright.FromDeviceBitmap(Quadrants(64, 48)));
    // Flipped both ways, which is half a turn, to pair with orientation 3.
    ASSERT_TRUE(upright.Flip(true, true));
    const QString upsideDown = photos + u"/IMG_0003.JPG"_s;
    ASSERT_TRUE(upright.SaveJpeg(upsideDown, 95));
    WriteTestFile(photos, u"IMG_0003.JPG"_s, WithExifOrientation(Bytes(upsideDown), 3));
    const QString plain = Jpeg(u"plain.jpg"_s, 64, 48);

    auto flow = Flow({sideways, upsideDown, plain});
    script.Expect<CAddPhotosDlg>([](CAddPhotosDlg& dialog) {
        for (int row = 0; row < 3; ++row) {
            dialog.List()->setCurrentRow(row);
            const QImage shown = Picture(dialog.Preview()->GetHolder());
            EXPECT_EQ(shown.size(), QSize(64, 48)) << row;
            // Each row, tagged or not, shows red at the top left once its tag is applied.
            EXPECT_EQ(CornerColour(shown, false, false), 'r') << row;
        }
        Click(dialog.OkButton());
    });
    flow->AddPhotos(album.albumId);
    EXPECT_TRUE(script.Done());

    // The album counts three more photos, each with its thumbnail and its upright full picture.
    EXPECT_EQ(Album(u"New Album"_s).photoCount, album.photoCount + 3);
    const CPhotoList* uploaded = community.GetPhotoList(album.albumId, true);
    ASSERT_NE(uploaded, nullptr);
    ASSERT_EQ(uploaded->size(), 3);
    for (const CPhoto& photo : *uploaded) {
        QImage thumbnail;
        // The thumbnail need only decode; the full picture must also be upright.
        EXPECT_TRUE(thumbnail.loadFromData(Fetch(photo.thumbnailUrl))) << photo.title.toStdString();
        QImage full;
        ASSERT_TRUE(full.loadFromData(Fetch(photo.fullUrl))) << photo.title.toStdString();
        EXPECT_EQ(full.size(), QSize(64, 48)) << photo.title.toStdString();
        EXPECT_EQ(CornerColour(full, false, false), 'r') << photo.title.toStdString();
        EXPECT_EQ(CornerColour(full, true, true), 'w') << photo.title.toStdString();
    }
    // No temporary copies remain after the upload.
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(AddPhotosFlowTest, AnUnreadablePhotoEndsTheFlowAndClosesItsGuards)
{
    const CAlbum album = Album(u"New Album"_s);
    const QString good = Jpeg(u"good.jpg"_s);
    // A .jpg file without a picture: the flow ends on it after the first photo went up.
    const QString broken = WriteTestFile(photos, u"broken.jpg"_s, "not a picture");
    auto flow = Flow({good, broken});
    // The editor accepts at once so the upload loop is reached.
    flow->SetPhotosEditor([](CAddPhotosFlow&, CPhotoList&, QWidget*) { return true; });
    QSignalSpy changed(flow.get(), &CAddPhotosFlow::AlbumChanged);
    flow->AddPhotos(album.albumId);

    // The first photo went up; the broken one ended the flow without a message or a refresh.
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_EQ(changed.count(), 0);
    // Wait cursors are balanced even though the flow ended early.
    EXPECT_EQ(seam.waitCursorDepth, 0);
    for (const auto& window : seam.progressWindows) {
        EXPECT_FALSE(window.open);
    }
    // Reloaded from the service: exactly one photo arrived.
    ASSERT_TRUE(community.getAllPhotos(album.albumId, true));
    EXPECT_EQ(community.GetPhotoList(album.albumId, true)->size(), 1);
}

TEST_F(AddPhotosFlowTest, TheMembersOwnFilesAreNeverWrittenOrDeleted)
{
    // One lies where our temporary files go and looks like one of them; the other is read-only.
    const CAlbum album = Album(u"New Album"_s);
    QDir().mkpath(GetTempFolder() + u"VelmoraAfx"_s);
    // Named like the flow's own temporary files and lying in their folder, yet chosen by the
    // member.
    const QString lookalike = GetTempFolder() + u"VelmoraAfx/afxOWN123.jpg"_s;
    ASSERT_TRUE(QFile::copy(Jpeg(u"own.jpg"_s), lookalike));
    const QString readOnly = Jpeg(u"Locked.jpg"_s);
    // Readable by its owner only, so a write to it would fail.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    const QByteArray lookalikeBytes = Bytes(lookalike);
    const QByteArray readOnlyBytes = Bytes(readOnly);

    auto flow = Flow({lookalike, readOnly});
    flow->SetPhotosEditor([](CAddPhotosFlow& f, CPhotoList& list, QWidget*) {
        // An edit of each, as the dialog makes it: a copy first, then the edited picture over it.
        for (CPhoto& photo : list) {
            // A member's file never counts as prepared, even inside the temp folder.
            EXPECT_FALSE(f.IsPrepared(photo.photoUrl));
            // MakeTempCopy points photoUrl at a new copy; WriteBack then writes the flipped
            // picture to that copy.
            EXPECT_TRUE(f.MakeTempCopy(photo));
            CImageHolder picture;
            EXPECT_TRUE(picture.Load(photo.photoUrl));
            EXPECT_TRUE(picture.Flip(true, false));
            EXPECT_TRUE(f.WriteBack(photo, picture));
        }
        return true;
    });
    flow->AddPhotos(album.albumId);

    EXPECT_EQ(Bytes(lookalike), lookalikeBytes);
    EXPECT_EQ(Bytes(readOnly), readOnlyBytes);
    // Only the lookalike remains: the two copies made in the editor were removed after the upload,
    // and the lookalike was not taken for one of them.
    EXPECT_EQ(TempFiles(), QStringList{u"afxOWN123.jpg"_s});
    EXPECT_EQ(Album(u"New Album"_s).photoCount, album.photoCount + 2);
}

TEST_F(AddPhotosFlowTest, ACopyLeftByAnEarlierRunIsTheMembersFileInTheNext)
{
    const CAlbum album = Album(u"New Album"_s);
    // Shared by both runs: each photo must start unprepared, is copied, and the copy is flipped.
    const auto flipEach = [](CAddPhotosFlow& f, CPhotoList& list) {
        for (CPhoto& photo : list) {
            // In the second run this is the leftover copy, which must not count as prepared from
            // the first run.
            EXPECT_FALSE(f.IsPrepared(photo.photoUrl)) << photo.photoUrl.toStdString();
            ASSERT_TRUE(f.MakeTempCopy(photo));
            CImageHolder picture;
            ASSERT_TRUE(picture.Load(photo.photoUrl));
            ASSERT_TRUE(picture.Flip(true, false));
            EXPECT_TRUE(f.WriteBack(photo, picture));
        }
    };
    // The first run edits a photo and is cancelled: its edited copy stays behind.
    auto flow = Flow({Jpeg(u"first.jpg"_s)});
    flow->SetPhotosEditor([&](CAddPhotosFlow& f, CPhotoList& list, QWidget*) {
        flipEach(f, list);
        // Returning false cancels, so the edited copy stays behind.
        return false;
    });
    flow->AddPhotos(album.albumId);
    const QStringList left = TempFiles();
    ASSERT_EQ(left.size(), 1);
    const QString leftover = GetTempFolder() + u"VelmoraAfx/"_s + left[0];
    const QByteArray leftoverBytes = Bytes(leftover);

    // The member then picks that copy himself: it is his file now, edited through a copy of its own.
    flow->SetFileChooser([&](QWidget*) { return QStringList{leftover}; });
    flow->SetPhotosEditor([&](CAddPhotosFlow& f, CPhotoList& list, QWidget*) {
        flipEach(f, list);
        return true;
    });
    flow->AddPhotos(album.albumId);

    // The leftover is unchanged, and the second run's own copy was removed, so the folder lists
    // just the leftover.
    EXPECT_EQ(Bytes(leftover), leftoverBytes);
    EXPECT_EQ(TempFiles(), left);
    // Only the second run uploaded a photo.
    EXPECT_EQ(Album(u"New Album"_s).photoCount, album.photoCount + 1);
}
