// The picture window: the fitting rule, what it paints (background, picture, border, the palette
// screen), reading files, and fetching by url against a velmora-service.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>

#include "app/screencolors.h"
#include "app/silentabandon.h"
#include "community/community.h"
#include "net/httpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/testfiles.h"
#include "support/velmoraservicetest.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

namespace {

// A picture of one colour.
void Fill(CImageHolder& holder, QSize size, QColor colour)
{
    // Fills an RGB32 image with one colour. The ASSERT returns only from Fill, so callers follow
    // up with their own ASSERT on ShowImage.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(holder.FromDeviceBitmap(image));
}

class PreviewTest : public AlbrevoTest {
protected:
    PreviewTest()
    {
        // A black background makes pixels outside the picture easy to tell apart from the picture
        // and the white border.
        preview.resize(400, 400);
        preview.SetBackground(Qt::black);
        preview.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }

    // grab renders the window as it appears on screen, with the background and the border.
    QImage Grab() { return preview.grab().toImage(); }

    CImagePreviewWnd preview;
};

QSize PictureSize(CImageHolder& holder)
{
    int width = 0;
    int height = 0;
    int bits = 0;
    // Gives an empty QSize when the holder has no picture, so a comparison with a real size fails
    // visibly.
    return holder.GetSize(width, height, bits) ? QSize(width, height) : QSize();
}

} // namespace

TEST(PreviewLayoutTest, NeverEnlargedAndCentred)
{
    struct Case {
        QSize picture;
        QSize window;
        bool border;
        QRect shown;
    };
    // 100x50 is never enlarged and sits at (400-100)/2 = 150, (300-50)/2 = 125. 1600x1200 scales
    // to a quarter, 400x300, at y 50; with a border it loses one pixel on each side, giving
    // 398x298 at (1, 51). 50x200 halves to 25x100 at x (100-25)/2 = 37. 3x3 is cut down to a 2x2
    // window, and a zero-width picture or a zero-size window gives an empty rectangle.
    const Case cases[] = {
        {{100, 50}, {400, 300}, false, {150, 125, 100, 50}},
        {{1600, 1200}, {400, 400}, false, {0, 50, 400, 300}},
        // (1, 51)-(399, 349), right and bottom exclusive.
        {{1600, 1200}, {400, 400}, true, {1, 51, 398, 298}},
        {{50, 200}, {100, 100}, false, {37, 0, 25, 100}},
        {{400, 300}, {400, 300}, false, {0, 0, 400, 300}},
        {{3, 3}, {2, 2}, false, {0, 0, 2, 2}},
        {{0, 50}, {400, 300}, false, {}},
        {{100, 50}, {0, 0}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CImagePreviewWnd::LayoutRect(c.picture, c.window, c.border), c.shown)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.window.width() << "x"
            << c.window.height();
    }
}

TEST_F(PreviewTest, PaintsBackgroundPictureAndBorder)
{
    preview.SetBorder(true);
    CImageHolder picture;
    Fill(picture, {1600, 1200}, Qt::red);
    ASSERT_TRUE(preview.ShowImage(picture));
    EXPECT_EQ(preview.PictureRect(), QRect(1, 51, 398, 298));
    const QImage shown = Grab();
    struct Pixel {
        QPoint at;
        QColor colour;
    };
    // The white border lies on the outline from (0, 50) to (399, 349), one pixel outside the
    // picture rectangle; rows 49 and 350 just outside it stay black background.
    const Pixel pixels[] = {
        {{200, 10}, Qt::black},  {{200, 49}, Qt::black},  {{0, 50}, Qt::white},    {{200, 50}, Qt::white},
        {{399, 349}, Qt::white}, {{0, 349}, Qt::white},   {{1, 51}, Qt::red},      {{398, 348}, Qt::red},
        {{200, 200}, Qt::red},   {{200, 350}, Qt::black}, {{200, 399}, Qt::black},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(shown.pixelColor(p.at), p.colour) << p.at.x() << "," << p.at.y();
    }
}

TEST_F(PreviewTest, ResizingRecentresWithoutReading)
{
    CImageHolder picture;
    Fill(picture, {100, 50}, Qt::green);
    ASSERT_TRUE(preview.ShowImage(picture));
    // The raster pointer is kept to show later that resizing reuses the held picture rather than
    // reading it again.
    const SECRaster* held = preview.GetHolder().Image();
    EXPECT_EQ(preview.PictureRect(), QRect(150, 175, 100, 50));
    preview.resize(400, 300);
    EXPECT_EQ(preview.PictureRect(), QRect(150, 125, 100, 50));
    preview.resize(50, 50);
    // A 50x50 window halves the 100x50 picture to 50x25, centred at y (50-25)/2 = 12.
    EXPECT_EQ(preview.PictureRect(), QRect(0, 12, 50, 25));
    EXPECT_EQ(preview.GetHolder().Image(), held);
    EXPECT_EQ(Grab().pixelColor(25, 25), QColor(Qt::green));
    // The owner turns the held picture in place and shows it again.
    ASSERT_TRUE(preview.GetHolder().Rotate(true));
    // The window is handed its own holder; the turned 52x100 picture halves to 26x50 at x
    // (50-26)/2 = 12.
    ASSERT_TRUE(preview.ShowImage(preview.GetHolder()));
    EXPECT_EQ(preview.PictureRect(), QRect(12, 0, 26, 50)) << "52 x 100 after padding and turning";
}

TEST_F(PreviewTest, ShowsFilesAndBitmaps)
{
    // 227x149 fits in 400x400 unscaled, centred at (400-227)/2 = 86 and (400-149)/2 = 125.
    ASSERT_TRUE(preview.ShowFile(CopyTestData(u"testimages/jpeg/testorig.jpg"_s, Root())));
    EXPECT_EQ(PictureSize(preview.GetHolder()), QSize(227, 149));
    EXPECT_EQ(preview.PictureRect(), QRect(86, 125, 227, 149));

    // An ending the window cannot read leaves it empty without ending the action.
    EXPECT_FALSE(preview.ShowFile(WriteTestFile(Root(), u"notes.txt"_s, "text")));
    EXPECT_FALSE(preview.GetHolder().IsValid());
    // The empty window paints only the black background, even at its centre.
    EXPECT_EQ(Grab().pixelColor(200, 200), QColor(Qt::black));

    ASSERT_TRUE(preview.ShowBitmap(180));
    EXPECT_EQ(PictureSize(preview.GetHolder()), LoadBitmapResource(180).size());
    // A negative resource id is refused with false, not with an exception.
    EXPECT_FALSE(preview.ShowBitmap(-5));
}

TEST_F(PreviewTest, AnUnreadablePictureEndsTheActionAndLeavesTheWindowEmpty)
{
    CImageHolder picture;
    Fill(picture, {100, 50}, Qt::green);
    ASSERT_TRUE(preview.ShowImage(picture));
    // A .jpg file the reader cannot decode throws CSilentAbandon, unlike the .txt file above,
    // which only returns false.
    const QString broken = WriteTestFile(Root(), u"broken.jpg"_s, "\xFF\xD8\xFF\xE0 not a picture");
    EXPECT_THROW(preview.ShowFile(broken), CSilentAbandon);
    EXPECT_FALSE(preview.GetHolder().IsValid());
    EXPECT_EQ(Grab().pixelColor(200, 200), QColor(Qt::black));
}

TEST_F(PreviewTest, PaletteScreensPaintInTheSharedPalette)
{
    // Simulates an 8-bit screen, the case in which the picture is painted through the shared
    // palette.
    platform().m_depth = 8;
    CImageHolder picture;
    Fill(picture, {100, 100}, QColor(250, 10, 10));
    ASSERT_TRUE(preview.ShowImage(picture));
    const QRgb shown = Grab().pixel(200, 200);
    const QList<quint32>& palette = GetSharedPalette();
    ASSERT_FALSE(palette.isEmpty());
    // The grabbed pixel is looked for both with its alpha byte forced on and with it masked off,
    // so either storage of the palette entries matches.
    EXPECT_TRUE(palette.contains(shown | 0xFF000000) || palette.contains(shown & 0xFFFFFF))
        << std::hex << shown;
    // After the reduction, the holder itself keeps an 8-bit picture.
    EXPECT_EQ(preview.GetHolder().Image()->BitsPerPixel(), 8);

    // A colour reduction that is abandoned inside the paint handler paints the background only.
    CImageHolder second;
    Fill(second, {100, 100}, Qt::blue);
    ASSERT_TRUE(preview.ShowImage(second));
    // The callback ignores both arguments and returns -1 as soon as it is called.
    preview.GetHolder().SetProgress([](void*, int) { return -1; }, nullptr);
    const QImage abandoned = Grab();
    EXPECT_EQ(abandoned.pixelColor(200, 200), QColor(Qt::black));
}

namespace {

// The main frame's part: every report the window passes on.
struct ProgressLog : CHttpNotifyReceiver {
    // One entry per OnHttpProgress call, copying the connection's label and its done and success
    // flags at that moment, so tests can read the whole sequence afterwards.
    struct Report {
        QString label;
        bool done;
        bool success;
    };
    QList<Report> reports;
    void OnHttpProgress(CHttpConnection* connection) override
    {
        reports.append({connection->Label(), connection->Done(), connection->Success()});
    }
};

// Logs in to the test service as demo, takes the photo list of the first album (at least two
// photos) and shows an 800x600 window whose progress goes to log.
class PreviewFetchTest : public VelmoraServiceTest {
protected:
    void SetUp() override
    {
        VelmoraServiceTest::SetUp();
        community.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
        const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
        ASSERT_FALSE(albums.isEmpty());
        const CPhotoList* list = community.GetPhotoList(albums.first().albumId, true);
        ASSERT_TRUE(list != nullptr && list->size() >= 2);
        photos = *list;
        preview.resize(800, 600);
        preview.SetProgressReceiver(&log);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }

    CFakeUserInteraction seam;
    CCommunity community;
    CPhotoList photos;
    ProgressLog log;
    // Members are destroyed in reverse order, so the window goes before log and community and
    // cannot report into a log that is gone.
    CImagePreviewWnd preview;
};

} // namespace

TEST_F(PreviewFetchTest, ASecondFetchCancelsTheFirst)
{
    // Slows responses whose path matches picture, with bytes 256 and milliseconds 200, so the
    // first fetch is still running when the second starts.
    FaultPlan slow;
    slow.kind = FaultPlan::Kind::Slow;
    slow.match = u"picture"_s;
    slow.bytes = 256;
    slow.milliseconds = 200;
    ASSERT_TRUE(service.InjectFault(slow));

    QSignalSpy finished(&preview, &CImagePreviewWnd::FetchFinished);
    preview.FetchUrl(photos[0].photoUrl, u"first"_s);
    // Wait until the first picture is under way.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(log.reports.begin(), log.reports.end(),
                                         [](const auto& r) { return r.label == u"Fetching first"_s; }),
                             10000);
    ASSERT_TRUE(preview.Fetching());
    // The name argument turns up in the progress reports as "Fetching " followed by the name,
    // which the waits and checks here rely on.
    preview.FetchUrl(photos[1].thumbnailUrl, u"second"_s);
    ASSERT_TRUE(finished.wait(10000));
    // The first argument of FetchFinished is the success flag.
    EXPECT_TRUE(finished.first().at(0).toBool());

    CImageHolder expected;
    // The expected picture is decoded from the thumbnail bytes taken straight from the service,
    // and only the sizes are compared.
    QByteArray bytes = service.Get(QUrl(photos[1].thumbnailUrl).path().toLatin1()).body;
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ASSERT_TRUE(expected.LoadFromFile(file));
    EXPECT_EQ(PictureSize(preview.GetHolder()), PictureSize(expected));

    // Nothing of the first arrives later.
    QTest::qWait(600);
    // 600 ms is three times the slow interval; a late result from the first fetch would add a
    // second finished signal or replace the picture.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(PictureSize(preview.GetHolder()), PictureSize(expected));
    const auto& last = log.reports.last();
    EXPECT_EQ(last.label, u"Fetching second"_s);
    EXPECT_TRUE(last.done && last.success);
    // The first fetch may appear in the reports, but never as a success.
    EXPECT_FALSE(std::any_of(log.reports.begin(), log.reports.end(),
                             [](const auto& r) { return r.label == u"Fetching first"_s && r.success; }));
}

TEST_F(PreviewFetchTest, AFailedFetchIsStillReportedAndAnEmptyUrlOnlyClears)
{
    FaultPlan drop;
    drop.kind = FaultPlan::Kind::Drop;
    drop.match = u"picture"_s;
    // A Drop fault on picture paths makes this fetch fail.
    ASSERT_TRUE(service.InjectFault(drop));
    QSignalSpy finished(&preview, &CImagePreviewWnd::FetchFinished);
    preview.FetchUrl(photos[0].photoUrl, u"lost"_s);
    ASSERT_TRUE(finished.wait(10000));
    // takeFirst removes the signal, so the spy holds only what the next fetch emits.
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_FALSE(preview.GetHolder().IsValid());
    ASSERT_FALSE(log.reports.isEmpty());
    EXPECT_TRUE(log.reports.last().done);
    EXPECT_FALSE(log.reports.last().success);

    preview.FetchUrl(photos[0].photoUrl, u"kept"_s);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(preview.GetHolder().IsValid());
    // The report count is taken before the empty URL, to show that it sends none.
    const qsizetype reports = log.reports.size();
    preview.FetchUrl(QString(), u"nothing"_s);
    EXPECT_FALSE(preview.GetHolder().IsValid());
    EXPECT_FALSE(preview.Fetching());
    // Pending events are processed first, so that a report queued by the empty fetch would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.reports.size(), reports);
}
