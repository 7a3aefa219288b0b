// The main frame's sizes: the outer size kept from run to run behind a window manager's frame, the
// first start, and the pane sizes in the splitters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>

#include "app/settingsstore.h"
#include "scriptedsession.h"
#include "support/testenvironment.h"
#include "ui/frame/framelayout.h"
#include "ui/frame/mainframe.h"
#include "ui/frame/splitterwnddyncreate.h"
#include "ui/frame/windowmetrics.h"
#include "ui/panes/panealbumsdlg.h"
#include "ui/panes/panephotodlg.h"
#include "ui/panes/paneslidesdlg.h"

using namespace Qt::StringLiterals;

namespace {

// A desktop whose window manager draws a frame of 4 pixels with a 28-pixel title bar.
class CTestMetrics : public CWindowMetrics {
public:
    CTestMetrics(QSize maximised, QMargins margins) : m_maximised(maximised), m_margins(margins) {}
    QSize MaximisedSize() const override { return m_maximised; }
    QMargins FrameMargins(const QWidget&) const override { return m_margins; }

private:
    QSize m_maximised;
    QMargins m_margins;
};

// Left, top, right and bottom: 8 pixels across and 32 down in all. So a stored outer size of
// 1000x700 leaves a 992x668 widget, and 800x600 leaves 792x568.
const QMargins kFrame(4, 28, 4, 4);

// Tests call UseDesktop before Open, so the frame sees the test's maximised size and
// window-manager margins rather than the real desktop's.
class FrameSizeTest : public AlbrevoTest {
protected:
    // Passes nullptr when the test ends, so the metrics installed by UseDesktop are not left in
    // place for later tests.
    ~FrameSizeTest() override { SetWindowMetrics(nullptr); }

    void UseDesktop(QSize maximised, QMargins margins = kFrame)
    {
        // The metrics object is handed over as a unique_ptr. Calling UseDesktop again replaces the
        // desktop, as the loops below do on every pass.
        SetWindowMetrics(std::make_unique<CTestMetrics>(maximised, margins));
    }

    // A frame shown, its pane sizes applied; the start (introduction, login) has not run.
    std::unique_ptr<CMainFrame> Open(Qt::WindowState state = Qt::WindowNoState)
    {
        // The frame takes ownership of a scripted session, so the size checks need no service.
        auto frame = std::make_unique<CMainFrame>(std::make_unique<CScriptedSession>());
        frame->setWindowState(state);
        frame->show();
        // Delivers the events queued while showing, so the sizes read afterwards are the ones the
        // frame has settled on.
        QCoreApplication::sendPostedEvents();
        return frame;
    }

    // The outer size the frame wrote when it closed, read back as width and height.
    static QSize Stored() { return {Settings().Read(settings::MainCx), Settings().Read(settings::MainCy)}; }
};

} // namespace

// Checks the size rules as plain functions, without a window: the outer size to open with, the two
// pane sizes and the progress percentage.
TEST(FrameLayoutRules, SizesAndProgress)
{
    struct FrameCase {
        QSize stored, maximised, expected;
    };
    // Rows read stored size, maximised size, expected size. A stored 0x0 means none, and a
    // rejected stored size gets the same result as none: 800x600, or the screen if that is
    // smaller.
    const FrameCase frames[] = {
        {{0, 0}, {1024, 768}, {800, 600}},       // first start
        {{0, 0}, {640, 480}, {640, 480}},        // a small screen
        {{479, 700}, {1280, 1024}, {800, 600}},  // too narrow to use
        {{1000, 359}, {1280, 1024}, {800, 600}}, // too low to use
        {{1000, 700}, {1280, 1024}, {1000, 700}},
        {{1600, 1200}, {1280, 1024}, {1280, 1024}}, // stored on a larger screen
    };
    for (const FrameCase& c : frames) {
        EXPECT_EQ(ChooseFrameSize(c.stored, c.maximised), c.expected)
            << c.stored.width() << "x" << c.stored.height();
    }

    struct PaneCase {
        int stored, client, top, left;
    };
    // The same stored value is passed for both panes, and the client size for both directions.
    // With nothing stored, 600 gives 600*33/100 = 198 and 600*55/100 = 330. The least sizes are 80
    // and 160. A stored 2000 is cut to 600-80 = 520 and 600-160 = 440.
    const PaneCase panes[] = {
        {0, 600, 198, 330}, // none stored: 33% and 55%
        {0, 200, 66, 160},  // a narrow window still gives the slides pane 160
        {50, 600, 80, 160}, // raised to the least sizes
        {300, 600, 300, 300},
        {2000, 600, 520, 440}, // stored on a larger screen: the lower row and the photo pane stay
    };
    for (const PaneCase& c : panes) {
        EXPECT_EQ(TopPaneHeight(c.stored, c.client), c.top) << c.stored << " in " << c.client;
        EXPECT_EQ(LeftPaneWidth(c.stored, c.client), c.left) << c.stored << " in " << c.client;
    }

    struct ProgressCase {
        qint64 transferred, length;
        bool done;
        int percent;
    };
    // A qint64, so 30 * mb is 31,457,280, and times 100 it is 3,145,728,000, above the largest
    // signed 32-bit value of 2,147,483,647.
    const qint64 mb = 1024 * 1024;
    // Rows read transferred, length, done, percent. An unknown (-1) or zero length gives 0, and a
    // finished transfer resets to 0. Values outside 0 to length clamp to 0 or 100, as 3 MB of 2 MB
    // and -5 of 100 show.
    const ProgressCase reports[] = {
        {512, 1024, false, 50},        {0, -1, false, 0},   {4096, 0, false, 0}, {1024, 1024, true, 0},
        {30 * mb, 40 * mb, false, 75}, // past what 32 bits hold x 100
        {3 * mb, 2 * mb, false, 100},  {-5, 100, false, 0},
    };
    for (const ProgressCase& c : reports) {
        EXPECT_EQ(ProgressPercent(c.transferred, c.length, c.done), c.percent)
            << c.transferred << "/" << c.length;
    }
}

// Reopening three times checks that the frame stores its outer size, not its widget size. Storing
// 992x668 would shrink the window by 8x32 on each run, to 984x636 on the second.
TEST_F(FrameSizeTest, StoredOuterSizeSurvivesOpenAndCloseBehindAWindowFrame)
{
    UseDesktop({1280, 1024});
    Settings().Write(settings::MainCx, 1000);
    Settings().Write(settings::MainCy, 700);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        auto frame = Open();
        // QWidget::size excludes the window-manager frame, so it is the stored 1000x700 less
        // kFrame's 8x32.
        EXPECT_EQ(frame->size(), QSize(992, 668));
        frame->close();
        // Closing writes back the outer size, the widget size plus the margins, unchanged from
        // what was stored.
        EXPECT_EQ(Stored(), QSize(1000, 700));
    }
}

TEST_F(FrameSizeTest, FirstStartIsTheMaximisedSizeCappedAt800x600)
{
    // Nothing is stored, so ChooseFrameSize gives 800x600 within the 1024x768 screen, which opens
    // as 792x568 inside the frame margins.
    UseDesktop({1024, 768});
    auto frame = Open();
    EXPECT_EQ(frame->size(), QSize(792, 568));
    frame->close();
    EXPECT_EQ(Stored(), QSize(800, 600));
}

TEST_F(FrameSizeTest, MaximisedStoresTheMaximisedSizeAndMinimisedTheNormalOne)
{
    struct Case {
        Qt::WindowState state;
        QSize stored;
    };
    // A maximised frame stores the maximised 1280x1024, while a minimised one keeps the stored
    // normal 1000x700.
    for (const Case& c : {Case{Qt::WindowMaximized, {1280, 1024}}, Case{Qt::WindowMinimized, {1000, 700}}}) {
        SCOPED_TRACE(c.state);
        UseDesktop({1280, 1024});
        // Rewritten on every pass, because the maximised pass's close leaves 1280x1024 in the
        // settings.
        Settings().Write(settings::MainCx, 1000);
        Settings().Write(settings::MainCy, 700);
        auto frame = Open(c.state);
        frame->close();
        EXPECT_EQ(Stored(), c.stored);
    }
}

TEST_F(FrameSizeTest, PaneSizesComeFromTheSettingsWithinTheWindow)
{
    struct Case {
        const char* name;
        QSize maximised;
        int storedTop, storedLeft;
        // Expected, or -1 for 33% of the client height and 55% of its width.
        int top, left;
    };
    // Besides -1, -2 stands for the client height less 80 and the client width less 160, leaving
    // the lower row and the photo pane their least sizes. The 250-wide screen gives a client too
    // narrow for 55% to reach 160.
    const Case cases[] = {
        {"first start", {1024, 768}, 0, 0, -1, -1},
        {"too small", {1024, 768}, 50, 100, 80, 160},
        {"narrow window", {250, 500}, 0, 0, -1, 160},
        {"stored", {1024, 768}, 150, 300, 150, 300},
        {"stored on a larger screen", {1024, 768}, 3000, 3000, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseDesktop(c.maximised);
        Settings().Write(settings::TopCy, c.storedTop);
        Settings().Write(settings::BottomLeftCx, c.storedLeft);
        auto frame = Open();
        // The top pane shares the outer splitter's height and the slides pane the inner splitter's
        // width, so the percentages and limits are taken of these sizes.
        const int clientHeight = frame->OuterSplitter()->height();
        const int clientWidth = frame->InnerSplitter()->width();
        const int top = frame->AlbumsPane()->height();
        const int left = frame->SlidesPane()->width();
        if (c.top == -1) {
            EXPECT_EQ(top, clientHeight * 33 / 100);
        } else if (c.top == -2) {
            EXPECT_EQ(top, clientHeight - 80);
        } else {
            EXPECT_EQ(top, c.top);
        }
        if (c.left == -1) {
            EXPECT_EQ(left, clientWidth * 55 / 100);
        } else if (c.left == -2) {
            EXPECT_EQ(left, clientWidth - 160);
        } else {
            EXPECT_EQ(left, c.left);
        }
        // Even with 3000 stored, the photo pane and the lower row keep some size.
        EXPECT_GT(frame->PhotoPane()->width(), 0);
        EXPECT_GT(frame->InnerSplitter()->height(), 0) << "the lower row shows";

        // Closing stores what the panes have; the next start restores it.
        frame->close();
        // Closing writes the sizes the panes actually have, so the clamped values replace the
        // stored 50, 100 or 3000.
        EXPECT_EQ(Settings().Read(settings::TopCy), top);
        EXPECT_EQ(Settings().Read(settings::BottomLeftCx), left);
        // The new frame is built before the assignment releases the old one, and it must restore
        // what was just stored.
        frame = Open();
        EXPECT_EQ(frame->AlbumsPane()->height(), top);
        EXPECT_EQ(frame->SlidesPane()->width(), left);
    }
}

TEST_F(FrameSizeTest, StatusBarHasTheTextAndTheProgressBar)
{
    UseDesktop({1024, 768});
    auto frame = Open();
    EXPECT_EQ(frame->StatusText(), u"Ready"_s);
    QProgressBar* bar = frame->ProgressBar();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    // The progress bar is given a fixed width.
    EXPECT_EQ(bar->width(), CMainFrame::kProgressPaneWidth);
    EXPECT_EQ(bar->parentWidget(), frame->statusBar());
    // The bar's rectangle in frame coordinates: its top-left corner mapped up through its parents,
    // with its own size.
    const QRect inFrame(bar->mapTo(frame.get(), QPoint(0, 0)), bar->size());
    EXPECT_TRUE(frame->rect().contains(inFrame)) << "at the right end of the status bar";
    // Starting past the middle places the bar toward the right end.
    EXPECT_GT(inFrame.left(), frame->width() / 2);
}
