// The promotions of the albums pane: the rotation of the text line, what one entry shows, and the
// picture banner against velmora-service.
#include <climits>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/settingsstore.h"
#include "community/community.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/velmoraservicetest.h"
#include "ui/panes/promobanner.h"
#include "ui/panes/textpromotion.h"

using namespace Qt::StringLiterals;

namespace {

// pos is the stored counter, count is the number of entries, index is the entry expected to show,
// and nextPos is the counter expected to be stored.
struct TurnCase {
    int pos;
    int count;
    int index;
    int nextPos;
};

TEST(TextPromotionTurn, TheStoredCounterAlwaysPointsIntoTheListAndNeverOverflows)
{
    // index is pos modulo count, made non-negative. 7 of 3 gives 1, and -5 of 3 gives 1. nextPos
    // is the following index, wrapping so that 2 of 3 gives 0. INT_MAX of 3 gives 1 and INT_MIN of
    // 3 gives 1, so both store 2 without adding one to pos.
    const TurnCase cases[] = {
        {0, 3, 0, 1},       {2, 3, 2, 0},       {7, 3, 1, 2},       {-5, 3, 1, 2}, {-3, 3, 0, 1},
        {INT_MAX, 3, 1, 2}, {INT_MIN, 3, 1, 2}, {INT_MAX, 1, 0, 0}, {12, 5, 2, 3},
    };
    for (const TurnCase& c : cases) {
        const TextPromotionTurn turn = TurnTextPromotion(c.pos, c.count);
        EXPECT_EQ(turn.index, c.index) << "pos " << c.pos << " of " << c.count;
        EXPECT_EQ(turn.nextPos, c.nextPos) << "pos " << c.pos << " of " << c.count;
    }
}

TEST(TextPromotionLine, OnlyAWebAddressAfterTheSeparatorMakesTheLineALink)
{
    struct Case {
        QString entry;
        QString text;
        QString link;
    };
    // Only http or https with a host and no blanks becomes a link, whatever the scheme's letter
    // case. Other schemes, bare paths, options, a missing host or an empty part after the
    // separator keep the text and give no link. The text is always the part before "|url|".
    const Case cases[] = {
        {u"Upgrade now|url|http://www.velmora.example/r/Premium"_s, u"Upgrade now"_s,
         u"http://www.velmora.example/r/Premium"_s},
        {u"Secure|url|https://velmora.example/p?a=1&b=2"_s, u"Secure"_s,
         u"https://velmora.example/p?a=1&b=2"_s},
        {u"HTTP in capitals|url|HTTP://VELMORA.EXAMPLE/"_s, u"HTTP in capitals"_s,
         u"HTTP://VELMORA.EXAMPLE/"_s},
        {u"Just a line"_s, u"Just a line"_s, QString()},
        {u"A script|url|javascript:alert(1)"_s, u"A script"_s, QString()},
        {u"A file|url|file:///etc/passwd"_s, u"A file"_s, QString()},
        {u"A program|url|/usr/bin/xterm"_s, u"A program"_s, QString()},
        {u"An option|url|--help"_s, u"An option"_s, QString()},
        {u"No host|url|http://"_s, u"No host"_s, QString()},
        {u"Blanks|url|http://a b/"_s, u"Blanks"_s, QString()},
        {u"Trailing separator|url|"_s, u"Trailing separator"_s, QString()},
    };
    for (const Case& c : cases) {
        const TextPromotionLine line = ParseTextPromotion(c.entry);
        EXPECT_EQ(line.text, c.text) << c.entry.toStdString();
        EXPECT_EQ(line.link, c.link) << c.entry.toStdString();
        EXPECT_EQ(line.underline, !c.link.isEmpty()) << c.entry.toStdString();
    }
}

class PromoBannerTest : public VelmoraServiceTest {
protected:
    // Every banner test starts with the demo member logged in and a shown banner that has no
    // parent.
    void SetUp() override
    {
        VelmoraServiceTest::SetUp();
        community.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
        banner = std::make_unique<CPromoBanner>(community, nullptr);
        banner->show();
    }
    void TearDown() override
    {
        // The banner's exchange ends with it, before the service goes.
        banner.reset();
        VelmoraServiceTest::TearDown();
    }

    // The point (10, 10) lies inside the banner, so the click reaches its mouse handling.
    void Click() { QTest::mouseClick(banner.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); }

    CFakeUserInteraction seam;
    CCommunity community;
    std::unique_ptr<CPromoBanner> banner;
};

TEST_F(PromoBannerTest, ShowsThePromotionPictureAsALinkAndPassesItsReportsOn)
{
    CHttpProgressRecorder frame;
    banner->SetProgressReceiver(&frame);
    banner->RequestImagePromo();
    // The exchange is asynchronous, so right after the request the banner is not yet a link.
    EXPECT_FALSE(banner->IsShowingLink());
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->IsShowingLink(); }, 10000));
    EXPECT_EQ(banner->LinkTarget(), service.BaseUrl() + u"/r/Premium/kvbanner"_s);
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    // Both exchanges, the answer and the picture, reached the frame's status bar.
    EXPECT_GE(frame.DoneReports(), 2);

    Click();
    EXPECT_EQ(platform().openedUrls, QStringList{banner->LinkTarget()});

    // Asking again: until the new answer is in, the banner is no link.
    banner->RequestImagePromo();
    EXPECT_FALSE(banner->IsShowingLink());
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    // A click while the banner is no link opens nothing: the opened list keeps its one address.
    Click();
    EXPECT_EQ(platform().openedUrls.size(), 1);
    // Two more reports are awaited, one for the answer and one for the picture.
    const int reports = frame.DoneReports();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.DoneReports() >= reports + 2; }, 10000));
    EXPECT_TRUE(banner->IsShowingLink());
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(PromoBannerTest, ALinkThatIsNoWebAddressIsNeverOpened)
{
    FaultPlan answer;
    answer.kind = FaultPlan::Kind::Garbage;
    answer.match = u"promoInfo"_s;
    // The replaced promoInfo answer gives a link that is no web address. The picture still
    // arrives, but the link target stays empty.
    answer.text = u"1\nurl||file:///etc/passwd\nimg||"_s + service.BaseUrl() + u"/promo/banner.jpg\n"_s;
    ASSERT_TRUE(service.InjectFault(answer));
    banner->RequestImagePromo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->HasPicture(); }, 10000));
    EXPECT_TRUE(banner->LinkTarget().isEmpty());
    EXPECT_FALSE(banner->IsShowingLink());
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    Click();
    EXPECT_TRUE(platform().openedUrls.isEmpty());
}

TEST_F(PromoBannerTest, AnUndecodablePictureIsNotShown)
{
    FaultPlan answer;
    answer.kind = FaultPlan::Kind::Garbage;
    answer.match = u"promoInfo"_s;
    // The answer points at a page, not a picture.
    answer.text = u"1\nurl||http://www.velmora.example/\nimg||"_s + service.BaseUrl() + u"/go?albrevo\n"_s;
    ASSERT_TRUE(service.InjectFault(answer));
    CHttpProgressRecorder frame;
    banner->SetProgressReceiver(&frame);
    banner->RequestImagePromo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.DoneReports() >= 2; }, 10000));
    // A zero wait lets pending events run after the second report, before the picture is checked.
    QTest::qWait(0);
    EXPECT_FALSE(banner->HasPicture());
    EXPECT_FALSE(banner->IsShowingLink());
}

TEST_F(PromoBannerTest, AnExchangeThatCannotStartAsksNothingAndIsTriedAgainNextTime)
{
    // A proxy without a port: no exchange can start. The Connection Error choice must not come up
    // (the fake fails the test on any question nobody scripted), neither now nor on the next minute.
    Settings().Write(settings::ProxyUse, 1);
    // With ProxyUse on, a server and no port, no exchange can start. The two requests in a row
    // must still bring no question.
    Settings().Write(settings::ProxyServer, u"127.0.0.1"_s);
    Settings().Write(settings::ProxyPort, QString());
    CHttpProgressRecorder frame;
    banner->SetProgressReceiver(&frame);
    banner->RequestImagePromo();
    banner->RequestImagePromo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.DoneReports() >= 1; }, 10000));
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_FALSE(banner->IsShowingLink());

    // Once the proxy is off again, the next request shows the promotion.
    Settings().Write(settings::ProxyUse, 0);
    // The failed exchange does not block later ones: with the proxy off, the next request shows
    // the promotion.
    banner->RequestImagePromo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->IsShowingLink(); }, 10000));
    EXPECT_TRUE(seam.shown.empty());
}

} // namespace
